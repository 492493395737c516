#include "input/image_file_pages.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/messages.h"           // for kStoreFullMessage
#include "document/dib_pict.h"          // for ScopedPict, CreateDibFromPict
#include "document/page_paths.h"        // for fileNamePart, fileStem
#include "document/page_store.h"        // for CDrawListDlg, kSourceImageFile
#include "document/picture_document.h"  // for kMaxKeptResolution
#include "idrava_file.h"                // for LookImageInfo, LoadImageFileProc
#include "msgbox.h"                     // for MB_ICONERROR, MB_ICONEXCLAMATION

namespace varnel::input {

namespace {

constexpr char kPageUnreadable[] = "画像ファイルを読み込めません。\n";
constexpr char kPageRegisteredAlready[] = "同じ名前の画像がすでに登録されています。\n";

}  // namespace

std::string multiPageName(const std::string& path, int page) {
    const std::string name = document::fileNamePart(path), stem = document::fileStem(path);
    const std::string folder = path.substr(0, path.size() - name.size());
    return folder + stem + "page" + std::to_string(page) + name.substr(stem.size());
}

int AddImageFilePages(document::CDrawListDlg& pages, const std::string& path, const PageIntake& intake) {
    const auto refuse = [&intake](PageRefusal why, const std::string& text, unsigned icon) {
        if (intake.tell) intake.tell(text, icon);
        if (intake.refused) intake.refused(why);
    };
    CPICT_INFO info{};
    std::string name = path;
    info.fileName = name.data();
    if (LookImageInfo(&info) <= 0) {
        refuse(PageRefusal::Unreadable, kPageUnreadable + path, MB_ICONERROR);
        return 0;
    }
    // Every page of the file joins the store; the pages after the first are
    // named after their number so that no page's image replaces another's.
    // All pages are read before any is stored: a file opened from the work
    // folder itself is replaced by its first page's image.
    struct Loaded {
        std::string source;
        document::PackedDib dib;
        int width, height, dpi, bits;
    };
    std::vector<Loaded> loaded;
    const int pageCount = std::max<int>(1, info.pageCount);
    std::vector<int> chosen;
    if (pageCount > 1 && intake.choosePages) {
        if (!intake.choosePages(pageCount, chosen)) return kPageChoiceCancelled;
    } else {
        for (int page = 1; page <= pageCount; ++page) chosen.push_back(page);
    }
    for (const int number : chosen) {
        const int page = number - 1;
        if (page < 0 || page >= pageCount) continue;
        const std::string source = page == 0 ? path : multiPageName(path, number);
        // A file of the same name and extension is refused; one of the same
        // name in another format (v2.png beside v2.tif) is a page of its own.
        if (pages.FindPageBySourceName(source) != 0) {
            refuse(PageRefusal::RegisteredAlready, kPageRegisteredAlready + source, MB_ICONEXCLAMATION);
            continue;
        }
        document::ScopedPict picture;
        picture.fileName = name.data();
        picture.pageIndex = static_cast<std::int16_t>(page);
        document::PackedDib dib =
            LoadImageFileProc(&picture, 0, 0) > 0 ? document::CreateDibFromPict(&picture) : document::PackedDib{};
        picture.fileName = nullptr;
        if (dib.empty()) {
            refuse(PageRefusal::Unreadable, kPageUnreadable + source, MB_ICONERROR);
            continue;
        }
        // An image without a usable resolution takes the standard one: a page
        // of resolution 0 counts as a page without image and is never read.
        int dpi = picture.xDpi;
        if (dpi < 1 || dpi > document::kMaxKeptResolution) dpi = intake.standardResolution;
        loaded.push_back({source, std::move(dib), picture.width, picture.height, dpi, picture.bitsPerPixel});
    }
    int first = 0;
    bool full = false;
    for (const Loaded& page : loaded) {
        const int id = full ? 0
                            : pages.AddPage(page.dib, page.width, page.height, page.dpi, page.source, page.bits > 1,
                                            document::kSourceImageFile, 0);
        if (id > 0) {
            if (intake.registered) intake.registered(id);
            if (first == 0) first = id;
        } else if (!full) {
            full = true;
            refuse(PageRefusal::StoreFull, kStoreFullMessage, MB_ICONEXCLAMATION);
        }
    }
    return first;
}

}  // namespace varnel::input
