/*
 * Converts between picture files and three-channel pictures in memory by means of the stb
 * libraries. Loading brings the picture to the photo size and hands it over only on success;
 * writing keeps the picture's own size.
 */
#include "ImageFile.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <memory>

#include "PhotoBitmap.h"

namespace idmod::cardfixture {
namespace {

// Lets unique_ptr release stb's buffer on every return path.
struct StbImageFree {
  void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

bool LoadPhotoPicture(const std::string& path, RgbImage& out, std::string& error) {
  int width = 0;
  int height = 0;
  int components = 0;
  // The final 3 makes stb deliver three channels whatever the file holds; components receives the
  // file's own count.
  std::unique_ptr<unsigned char, StbImageFree> pixels(
      stbi_load(path.c_str(), &width, &height, &components, 3));
  if (!pixels) {
    error = path + ": cannot read the picture (" + stbi_failure_reason() + ")";
    return false;
  }
  RgbImage picture(photo::kPhotoWidth, photo::kPhotoHeight);
  if (width == picture.width && height == picture.height) {
    picture.pixels.assign(pixels.get(), pixels.get() + picture.pixels.size());
  } else if (!stbir_resize_uint8(pixels.get(), width, height, 0, picture.pixels.data(),
                                 picture.width, picture.height, 0, 3)) {
    error = path + ": cannot scale the picture";
    return false;
  }
  out = std::move(picture);
  return true;
}

bool WritePng(const std::string& path, const RgbImage& picture) {
  return stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.pixels.data(),
                        picture.width * 3) != 0;
}

}  // namespace idmod::cardfixture
