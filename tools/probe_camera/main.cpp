// Camera probe: the corners of the page that the perspective library finds
// in a photograph, as the picture window's perspective correction starts
// with them.
//
//   probe_camera IMAGE
//
// Prints four lines "x y" (top-left, top-right, bottom-right, bottom-left, in
// pixels of IMAGE); exits 1 when the image cannot be read, 3 when no page
// stands out from its surround.
#include <cstdio>
#include <string>
#include <vector>

#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for ClearCPictInfo
#include "quorvane.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: probe_camera IMAGE\n");
        return 2;
    }
    std::vector<char> name(argv[1], argv[1] + std::string(argv[1]).size() + 1);
    CPICT_INFO image{};
    image.fileName = name.data();
    if (LoadImageFileProc(&image, 0, 0) != 1) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    int x[4], y[4];
    const int found = searchTransformCoordinatesSmart(&image, x, y, 0.0, 0);
    ClearCPictInfo(&image);
    if (found < 0) {
        std::fprintf(stderr, "the image cannot be searched (%d)\n", found);
        return 1;
    }
    for (int i = 0; i < 4; ++i) std::printf("%d %d\n", x[i], y[i]);
    return found == 1 ? 0 : 3;
}
