// cardfixture: builds card fixture files for the simulated reader, and shows their photos.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CardDescription.h"
#include "CardFixtureBuild.h"
#include "CardFixtureFile.h"
#include "FileBytes.h"
#include "ImageFile.h"
#include "PhotoBitmap.h"
#include "PortraitDrawer.h"
#include "WltDecoder.h"
#include "WltHeader.h"

namespace idmod::cardfixture {
namespace {

// Upper limit of 1 MiB for each input, so that a wrong file name cannot pull a huge file into
// memory.
constexpr size_t kMaxDescriptionSize = 1 << 20;
constexpr size_t kMaxFixtureSize = 1 << 20;

// Returns exit code 2 for a wrong command line; failures while reading, building or writing return
// 1.
int Usage() {
  std::fputs(
      "usage:\n"
      "  cardfixture DESCRIPTION.txt OUTPUT.card     build a card fixture from a description\n"
      "  cardfixture --export-photo CARD.card OUT     decode the card's photo to OUT (.bmp: the\n"
      "                                               38862-byte bitmap as the decoder gives it;\n"
      "                                               .png: a picture)\n"
      "  cardfixture --portrait SEED[:white] OUT.png  draw a synthetic portrait before "
      "compression\n",
      stderr);
  return 2;
}

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The length test must come first: for a string shorter than the suffix, s.size() - n would wrap
  // around to a huge position. The comparison is case-sensitive.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Gives the base for relative paths in a description: "cards/a.txt" yields "cards", and a bare
// "a.txt" yields ".", the working directory.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

const char* KindName(CardKind kind) {
  switch (kind) {
    case CardKind::kResident:
      return "resident identity card";
    case CardKind::kForeignOld:
      return "foreign permanent-resident card (old)";
    case CardKind::kPermit:
      return "residence permit";
    case CardKind::kForeignNew:
      return "foreign permanent-resident card (new)";
  }
  return "card";
}

// Runs read, parse, build and write in turn and stops at the first failure. The output file is
// opened only after the build has succeeded, so a bad description does not destroy an older
// fixture of the same name.
int Build(const std::string& descriptionPath, const std::string& outputPath) {
  std::vector<uint8_t> text;
  if (!ReadFileBytes(descriptionPath, kMaxDescriptionSize, text)) {
    std::fprintf(stderr, "%s: cannot read\n", descriptionPath.c_str());
    return 1;
  }
  CardDescription description;
  std::string error;
  if (!ParseCardDescription(std::string(text.begin(), text.end()), description, error)) {
    std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
    return 1;
  }
  sim::CardFixture fixture;
  CardBuildReport report;
  if (!BuildCardFixture(description, FolderOf(descriptionPath), fixture, report, error)) {
    std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
    return 1;
  }
  if (!WriteFileBytes(outputPath, sim::SerializeCardFixture(fixture))) {
    std::fprintf(stderr, "%s: cannot write\n", outputPath.c_str());
    return 1;
  }
  std::printf("%s: %s", outputPath.c_str(), KindName(description.kind));
  // An encoded photo has a quality of at least 1, so 0 can only be the report's untouched default.
  if (report.photoQuality > 0) {
    std::printf(", photo %zu bytes at quality %d", report.photoSize, report.photoQuality);
  } else {
    std::printf(", no photo");
  }
  std::printf(fixture.hasFingerprint ? ", fingerprint" : ", no fingerprint");
  if (!fixture.appendedAddress.empty()) {
    std::printf(", appended address %zu bytes", fixture.appendedAddress.size());
  }
  std::printf("\n");
  return 0;
}

// Converts the decoder's bitmap to the top-down red-green-blue layout that the PNG writer takes.
RgbImage PictureOfBitmap(const std::vector<uint8_t>& bitmap) {
  RgbImage picture(photo::kPhotoWidth, photo::kPhotoHeight);
  for (int y = 0; y < picture.height; ++y) {
    // Bitmap rows run from the bottom up. A row holds 102 x 3 = 306 bytes padded to 308, so
    // picture row 0 is stored row 125, at 54 + 125 x 308 = 38554. The padding is never read,
    // because x stops at 101.
    const uint8_t* row =
        bitmap.data() + photo::kBitmapHeadersSize + (picture.height - 1 - y) * photo::kPhotoRowSize;
    for (int x = 0; x < picture.width; ++x) {
      uint8_t* p = picture.At(x, y);
      // Bitmap pixels are stored blue, green, red, so the outer two channels change places.
      p[0] = row[3 * x + 2];
      p[1] = row[3 * x + 1];
      p[2] = row[3 * x];
    }
  }
  return picture;
}

// Shows the photo as a card reader's user would get it: the stored block is padded, decoded and
// then written out, which also tests that the block can be decoded.
int ExportPhoto(const std::string& cardPath, const std::string& outputPath) {
  std::vector<uint8_t> bytes;
  sim::CardFixture fixture;
  if (!ReadFileBytes(cardPath, kMaxFixtureSize, bytes) || !sim::ParseCardFixture(bytes, fixture)) {
    std::fprintf(stderr, "%s: not a card fixture\n", cardPath.c_str());
    return 1;
  }
  // The reader serves the photo zero-padded to the card's 1024 bytes.
  std::vector<uint8_t> block(photo::kWltBlockSize, 0);
  std::copy(fixture.wlt.begin(), fixture.wlt.end(), block.begin());
  std::vector<uint8_t> bitmap(photo::kPhotoBitmapSize);
  const photo::WltStatus status = photo::DecodeWltPhoto(block.data(), bitmap.data());
  if (status != photo::WltStatus::kOk) {
    std::fprintf(stderr, "%s: photo not decoded: %s\n", cardPath.c_str(),
                 photo::WltStatusName(status));
    return 1;
  }
  // Any ending other than a lower-case ".png" gets the decoder's bytes unchanged, so such a file
  // can be compared byte for byte.
  const bool written = EndsWith(outputPath, ".png") ? WritePng(outputPath, PictureOfBitmap(bitmap))
                                                    : WriteFileBytes(outputPath, bitmap);
  if (!written) {
    std::fprintf(stderr, "%s: cannot write\n", outputPath.c_str());
    return 1;
  }
  return 0;
}

// Wraps the seed text in a two-line description, so the command line accepts the same seeds and
// the same ":white" ending as a description file. For "7:white" the photo line reads "photo =
// portrait:7:white". The kind line is there because a description must begin with it.
int Portrait(const std::string& seedText, const std::string& outputPath) {
  CardDescription description;
  std::string error;
  if (!ParseCardDescription("kind = resident\nphoto = portrait:" + seedText + "\n", description,
                            error) ||
      description.photo.type != PhotoSource::Type::kPortrait) {
    // The parser's message would name a line the user never wrote, so the expected form is printed
    // instead, with the exit code of a wrong command line.
    std::fprintf(stderr, "--portrait SEED[:white]\n");
    return 2;
  }
  if (!WritePng(outputPath, DrawPortrait(description.photo.seed, description.photo.background))) {
    std::fprintf(stderr, "%s: cannot write\n", outputPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace idmod::cardfixture

int main(int argc, char** argv) {
  using namespace idmod::cardfixture;
  // A first argument with a leading dash is not taken as a file name. An incomplete "--portrait 7"
  // therefore ends in the usage text instead of an attempt to open a file called "--portrait".
  if (argc == 3 && argv[1][0] != '-') return Build(argv[1], argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--export-photo") == 0)
    return ExportPhoto(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--portrait") == 0) return Portrait(argv[2], argv[3]);
  return Usage();
}
