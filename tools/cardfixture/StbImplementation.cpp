// The one home of the stb image reader, writer and resizer used by the fixture maker. Built with
// the undefined-behaviour sanitizer's shift check off: the JPEG writer shifts its signed bit
// buffer to the left, which is well defined since C++20 and harmless on every compiler we use.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
