// Every property an automation client can set, set to values the input
// gives (16-bit numbers, or one of a few paths in a scratch folder), then a
// page opened as a client's OcrFileRead opens it: reading, turning,
// straightening and cleaning a page follow what the properties chose. The
// server's own setter is called, so a value outside a property's list must
// be refused and change nothing; one it takes must never lead a page read
// astray. The page is one of a few small ones: pages of one to three pixels
// across, and a page with a turned corner.
//
// The program runs in this process as the automation server's program does
// (started once, its window offscreen, its home a scratch folder); a modal
// dialog that opens is cancelled as a hidden window's is.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/automation_frame.h"
#include "app/automation_object.h"
#include "app/automation_server.h"
#include "app/main_frame.h"  // for the frame's context and automation frame
#include "app/vnl_ocr_app.h"
#include "fuzz_input.h"
#include "inifile.h"  // for WritePrivateProfileStringA
#include "msgbox.h"
#include "res/program_resources.h"

namespace {

// Cancels every modal dialog once it shows, as no one is there to answer.
class DialogCanceller : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog != nullptr && dialog->isModal())
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        return QObject::eventFilter(watched, event);
    }
};

// The pages an input chooses from.
std::vector<std::string> makePages(const std::string& folder) {
    std::vector<std::string> pages;
    const auto save = [&](const QImage& image, const char* name) {
        const std::string path = folder + "/" + name;
        if (!image.save(QString::fromStdString(path))) std::abort();
        pages.push_back(path);
    };
    const auto white = [](int width, int height) {
        QImage image(width, height, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        return image;
    };
    save(white(2, 64), "two_wide.png");
    save(white(64, 2), "two_high.png");
    save(white(1, 1), "one_pixel.png");
    save(white(3, 3), "three_pixels.png");
    // A page turned a little on its scanner: black corners and a few lines of bars.
    QImage turned = white(400, 300);
    QPainter painter(&turned);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(120, 0), QPoint(0, 14)}));
    painter.drawPolygon(QPolygon({QPoint(399, 299), QPoint(369, 299), QPoint(399, 99)}));
    for (int line = 0; line < 5; ++line) painter.drawRect(40, 60 + 40 * line, 300, 12);
    painter.end();
    save(turned, "turned.png");
    return pages;
}

struct Program {
    Program() {
        const std::string home = fuzz::scratchFolder() + "/home";
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const std::string folder = home + "/" + variable;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            setenv(variable, folder.c_str(), 1);
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The first start's questions were answered, and no update check reaches out.
        const std::string profileFolder = home + "/XDG_CONFIG_HOME/varnel";
        std::filesystem::create_directories(profileFolder);
        const std::string profile = profileFolder + "/Varnel.ini";
        for (const char* key : {"FirstTrainingCheck", "FirstRunUpdateCheck"})
            WritePrivateProfileStringA("Settings", key, "1", profile.c_str());
        WritePrivateProfileStringA("Settings", "AsyncUpdateCheck", "0", profile.c_str());
        qt = new QApplication(argc, argv);
        qt->installEventFilter(&canceller);
        win::setMessageBoxesEnabled(false);
        varnel::registerResources();
        app.SetCommandLine(argc, argv);
        if (!app.InitInstance()) std::abort();
        // The automation server's program: no page is shown, questions follow its rules.
        app.m_bAutomation = 1;
        varnel::CMainFrame& frame = *app.GetMainFrame();
        server = new varnel::AutomationServer(app, frame.context(), varnel::MakeAutomationFrame(frame));
        if (server->object().OcrInit() != 0) std::abort();
        pages = makePages(fuzz::scratchFolder());
        const std::string files = fuzz::scratchFolder() + "/files";
        std::filesystem::create_directories(files);
        writeText(files + "/list.txt", "quick\tbrown\r\n");
        // Paths a client may name: nothing, a missing file, a folder, a small text file.
        paths = {"", files + "/missing.txt", files, files + "/list.txt"};
    }

    static void writeText(const std::string& path, const char* text) {
        const std::string bytes = text;
        if (!fuzz::writeFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) std::abort();
    }

    int argc = 1;
    char name[7] = "varnel";
    char* argv[2] = {name, nullptr};
    DialogCanceller canceller;
    QApplication* qt = nullptr;
    varnel::CVnlOcrApp app;
    varnel::AutomationServer* server = nullptr;
    std::vector<std::string> pages;
    std::vector<std::string> paths;
};

// The input, read from its start: bytes past its end read as 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    short number() {
        const int low = byte();
        return static_cast<short>(low | (byte() << 8));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Reachable until the process ends; it is never taken down between inputs.
    static Program* program = new Program;
    Input in(data, size);
    varnel::AutomationServer& server = *program->server;
    for (const QString& name : varnel::AutomationServer::writableProperties()) {
        QVariant value;
        if (varnel::AutomationServer::propertyType(name) == QLatin1String("s"))
            value = QString::fromStdString(program->paths[in.byte() % program->paths.size()]);
        else
            value = QVariant::fromValue(in.number());
        const QVariant before = server.propertyValue(name);
        const std::optional<varnel::AutomationServer::Refusal> refusal = server.setProperty(name, value);
        // A value refused as outside the property's list leaves the one before.
        if (refusal && refusal->error == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") &&
            server.propertyValue(name) != before)
            std::abort();
    }
    const std::string& page = program->pages[in.byte() % program->pages.size()];
    server.object().OcrFileReadEx(page, 0, 0, 0);
    // The page store stays small from input to input.
    server.object().DeleteAllImage();
    return 0;
}
