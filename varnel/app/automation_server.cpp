/*
 * Serves a table of named members over the D-Bus session bus to one client at a time. Each message
 * passes from handleMessage to serve, then to property or callMethod, and from there through
 * name-keyed handler maps into AutomationObject. Calls that cannot run yet wait in m_calls until
 * the event loop is about to block with nothing in the way, and a requested exit waits for the
 * same moment. An event filter cancels modal dialogs that no one could answer and leaves their
 * text in m_unanswered, which turns the running call's reply into an error. start() has to succeed
 * before a client can reach any of this.
 */
#include "app/automation_server.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "app/automation_arguments.h"
#include "app/automation_frame.h"
#include "app/automation_object.h"
#include "app/frame_context.h"
#include "app/recognition_workspace.h"  // for kTextModeLockedByResults
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/settings_keys.h"
#include "document/table_file.h"  // for BorderSide
#include "recognition/attribute_commands.h"  // for DelimitingFlag

namespace varnel {

// The kind decides the route: a kMethod is called by name on the interface, while the other two
// are reached through Get, Set and GetAll. kReadOnly differs from kProperty in the advertised
// access, in being left out of writableProperties, and in that a Set on it is answered without
// effect.
enum MemberKind { kMethod, kProperty, kReadOnly };

// One member of the interface: its name, kind and D-Bus signatures (a
// property's type in out).
struct AutomationServer::Member {
    const char* name;
    MemberKind kind;
    // One character per argument, so "snn" is a string and two 16-bit integers, and "" means none.
    // Properties leave it empty.
    const char* in;
    // One character per value answered. callMethod compares this length with the number of
    // results, and argumentXml writes one argument per character, so a container type of several
    // characters would not fit here.
    const char* out;
};

namespace {

// Qt hands a virtual object the standard property calls as plain messages, so Get, Set and GetAll
// have to be recognised and carried out by hand.
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// Answered when a table member has no handler, getter or setter, and when a handler gives back a
// different number of values than its out signature has.
constexpr char kErrorNotBuilt[] = "Varnel.Application.Error.NotBuilt";
// Sent to a second client that still calls a server already bound to its first one.
constexpr char kErrorInUse[] = "Varnel.Application.Error.InUse";
constexpr char kErrorUnknown[] = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr char kErrorArguments[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr char kErrorLanguageNotInstalled[] = "Varnel.Application.Error.LanguageNotInstalled";
constexpr char kErrorRefused[] = "Varnel.Application.Error.Refused";
// Replaces the normal reply when a question dialog was cancelled during the call, so the client
// does not take the handler's result for a real answer.
constexpr char kErrorUnanswered[] = "Varnel.Application.Error.Unanswered";

// Every member in its fixed order (the position is the member's number).
constexpr AutomationServer::Member kMembers[] = {
    {"DrawWidth", kReadOnly, "", "n"},
    {"DrawHeight", kReadOnly, "", "n"},
    {"EnableMenu", kProperty, "", "n"},
    {"CurTextLine", kProperty, "", "n"},
    {"CurTextSize", kReadOnly, "", "n"},
    {"CurTextString", kReadOnly, "", "s"},
    {"CurTextPage", kProperty, "", "n"},
    {"TextPageNum", kReadOnly, "", "n"},
    {"Language", kProperty, "", "n"},
    {"LetterDirection", kProperty, "", "n"},
    {"Form", kProperty, "", "n"},
    {"InsertCRMode", kProperty, "", "n"},
    {"BlancOutMode", kProperty, "", "n"},
    {"DrawDpi", kReadOnly, "", "n"},
    {"DispScale", kProperty, "", "n"},
    {"CharAttr", kProperty, "", "n"},
    {"RcgLeft", kProperty, "", "n"},
    {"RcgTop", kProperty, "", "n"},
    {"RcgRight", kProperty, "", "n"},
    {"RcgBottom", kProperty, "", "n"},
    {"RcgNum", kReadOnly, "", "n"},
    {"RcgActiveId", kProperty, "", "n"},
    {"DrawActiveId", kProperty, "", "n"},
    {"WindowVisible", kProperty, "", "n"},
    {"TWndNum", kReadOnly, "", "n"},
    {"CurTWndId", kReadOnly, "", "n"},
    {"ShowCancel", kProperty, "", "n"},
    {"RTFKeisen", kProperty, "", "n"},
    {"RTFImage", kProperty, "", "n"},
    {"RTFormat", kProperty, "", "n"},
    {"OcrInit", kMethod, "s", "n"},
    {"OcrFileRead", kMethod, "snn", "n"},
    {"OcrRecognize", kMethod, "", "n"},
    {"OcrGetResult", kMethod, "", "s"},
    {"OcrLayout", kMethod, "", "n"},
    {"OcrScan", kMethod, "", "n"},
    {"OcrAnalize", kMethod, "", "n"},
    {"OcrSelectScanner", kMethod, "", "n"},
    {"DeleteField", kMethod, "", "n"},
    {"OcrExitApp", kMethod, "", ""},
    {"ShowProperty", kMethod, "n", "n"},
    {"OcrTerminate", kMethod, "", "n"},
    {"SetupTextLineInfo", kMethod, "", "n"},
    {"UserEditMode", kMethod, "", "n"},
    {"DeleteAllField", kMethod, "", "n"},
    {"AddField", kMethod, "nnnn", "n"},
    {"ModifyField", kMethod, "nnnn", "n"},
    {"RotateImage", kMethod, "n", "n"},
    {"SkewImage", kMethod, "", "n"},
    {"DeleteTextWnd", kMethod, "", "n"},
    {"DeleteImage", kMethod, "n", "n"},
    {"DeleteAllImage", kMethod, "", "n"},
    {"OcrOutputFile", kMethod, "ns", "b"},
    {"Rubi", kProperty, "", "n"},
    {"TableNum", kReadOnly, "", "n"},
    {"CurTable", kProperty, "", "n"},
    {"RowNum", kReadOnly, "", "n"},
    {"ColNum", kReadOnly, "", "n"},
    {"CurRow", kProperty, "", "n"},
    {"CurColm", kProperty, "", "n"},
    {"CellText", kReadOnly, "", "s"},
    {"CellLeft", kReadOnly, "", "n"},
    {"CellRight", kReadOnly, "", "n"},
    {"CellTop", kReadOnly, "", "n"},
    {"CellBottom", kReadOnly, "", "n"},
    {"CellWidth", kReadOnly, "", "n"},
    {"CellHeight", kReadOnly, "", "n"},
    {"UserState", kProperty, "", "n"},
    {"SetupCellinfo", kMethod, "", "n"},
    {"PropSet", kMethod, "", "n"},
    {"CopyResult", kMethod, "n", "n"},
    {"OcrScanEx", kMethod, "n", "n"},
    {"OcrFileReadEx", kMethod, "snnn", "n"},
    {"GetTablelineIndex", kMethod, "n", "n"},
    {"SaveUserSetting", kMethod, "sss", "n"},
    {"LoadUserSetting", kMethod, "sss", "s"},
    {"OcrOutputFileAll", kMethod, "ns", "b"},
    {"OcrRecognizeAll", kMethod, "", "n"},
    {"LayoutBlock", kProperty, "", "n"},
    {"LayoutLangAuto", kProperty, "", "n"},
    {"OutTableOnly", kProperty, "", "n"},
    {"OutStr2Num", kProperty, "", "n"},
    {"TemplateDir", kProperty, "", "s"},
    {"ShowMessage", kProperty, "", "n"},
    {"DefaultDpi", kProperty, "", "n"},
    {"ReplaceListFile", kProperty, "", "s"},
    {"RcgKeisenAuto", kProperty, "", "n"},
    {"RcgHorzLine", kProperty, "", "n"},
    {"RcgVertLine", kProperty, "", "n"},
    {"RcgHorzDotline", kProperty, "", "n"},
    {"RcgVertDotline", kProperty, "", "n"},
    {"RcgHorzDotsep", kProperty, "", "n"},
    {"RcgVertDotsep", kProperty, "", "n"},
    {"RemoveTangentialLine", kProperty, "", "n"},
    {"CellConnect", kProperty, "", "n"},
    {"UserPatternFile", kProperty, "", "s"},
    {"PostReadRotation", kProperty, "", "n"},
    {"PostScanRotation", kProperty, "", "n"},
    {"PostReadSkew", kProperty, "", "n"},
    {"PostScanSkew", kProperty, "", "n"},
    {"PostReadNoiseRemove", kProperty, "", "n"},
    {"PostScanNoiseRemove", kProperty, "", "n"},
    {"RcgRubiType", kProperty, "", "n"},
    {"RcgHyphen", kProperty, "", "n"},
    {"PostRcgReplaceText", kProperty, "", "n"},
    {"PostRcgOverlayImage", kProperty, "", "n"},
    {"RemoveUnderline", kProperty, "", "n"},
    {"Conv2SingleByteChar", kProperty, "", "n"},
    {"SetLayoutTemplate", kMethod, "ns", "n"},
    {"SetupResultRect", kMethod, "", "n"},
    {"GetResultCharRect", kMethod, "n", "nnnnn"},
    {"GetLayoutTemplateLastError", kMethod, "", "n"},
    {"OcrSaveImage", kMethod, "ns", "n"},
    {"RemoveNoise", kMethod, "n", "n"},
    {"ReplaceText", kMethod, "", "n"},
    {"OcrSaveLayoutImage", kMethod, "ns", "n"},
    {"InitTemplateNameList", kMethod, "", "n"},
    {"GetTemplateName", kMethod, "n", "sn"},
    {"GetWorkFolder", kMethod, "", "s"},
    {"ReadOCRFile", kMethod, "sn", "n"},
};

// Compares the exact, case-sensitive name and gives null for one not in the table. The pointer
// refers to the static table, so it stays valid and two lookups of one name give equal pointers,
// which serve relies on.
const AutomationServer::Member* findMember(const QString& name) {
    for (const AutomationServer::Member& member : kMembers)
        if (name == QLatin1String(member.name)) return &member;
    return nullptr;
}

// The cast makes the variant a 16-bit D-Bus integer, type n, as the table declares; a plain int
// would go out as type i. Values outside -32768 to 32767 wrap, so 40000 leaves as -25536.
QVariant shortValue(int value) { return QVariant::fromValue(static_cast<short>(value)); }
// Text crosses this boundary as UTF-8 in both directions, here and in text() below.
QVariant stringValue(const std::string& text) { return QString::fromStdString(text); }
std::string text(const QVariant& value) { return value.toString().toStdString(); }
// toInt gives 0 for a value that cannot be read as a number. The type check therefore has to come
// earlier, in the argument decoding.
int number(const QVariant& value) { return value.toInt(); }

// With "snn" and "in" this gives three input arguments of types s, n and n; with "" the loop ends
// at once and nothing is added.
QString argumentXml(const char* signature, const char* direction) {
    QString xml;
    for (const char* type = signature; *type != '\0'; ++type)
        xml += QStringLiteral("<arg type=\"%1\" direction=\"%2\"/>").arg(QChar::fromLatin1(*type)).arg(QLatin1String(direction));
    return xml;
}

// The invalid-arguments answer: what the member takes and why the call's arguments were refused.
bool refuseArguments(const QDBusMessage& message, QDBusConnection& connection, const QString& member,
                     const char* signature, const QString& why) {
    connection.send(message.createErrorReply(
        QLatin1String(kErrorArguments),
        QStringLiteral("%1 takes (%2): %3").arg(member, QLatin1String(signature), why)));
    // The result is constant so that a caller can return this call directly: the message counts as
    // handled because its error reply has been sent.
    return true;
}

QString notBuiltText(const QString& member) {
    return QStringLiteral("%1: この操作はこのバージョンではまだ実行できません。").arg(member);
}

}  // namespace

// The members this program carries out: methods take their arguments and
// answer their out-values; getters answer the value; setters take it.
struct AutomationServer::Handlers {
    // The list a method returns must hold as many values as its out signature has characters, even
    // when the operation failed; otherwise callMethod answers with an error instead.
    std::map<QString, std::function<QVariantList(const QVariantList&)>> methods;
    // A getter has to give a valid variant, since propertyValue uses an invalid one to say that
    // there is no getter. An empty string is still valid.
    std::map<QString, std::function<QVariant()>> getters;
    // False means the value is not one the property takes, and the client then gets an
    // invalid-arguments error. True lets Set answer with an empty reply.
    std::map<QString, std::function<bool(const QVariant&)>> setters;
};

namespace {

// The lambdas keep a reference to the object, so it has to outlive the returned table. Keys must
// match the names in kMembers exactly: a misspelled key compiles, but its member is then answered
// as having no handler.
AutomationServer::Handlers buildHandlers(AutomationObject& o, std::function<void()> requestExit) {
    AutomationServer::Handlers h;
    auto& m = h.methods;
    auto& get = h.getters;
    auto& set = h.setters;
    // Start, end and exit.
    m["OcrInit"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.OcrInit())}; };
    m["OcrTerminate"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.OcrTerminate())}; };
    m["ShowProperty"] = [](const QVariantList&) { return QVariantList{shortValue(0)}; };
    m["OcrExitApp"] = [requestExit](const QVariantList&) {
        // The answer leaves before the program ends, which waits until no
        // call runs and no dialog is open.
        requestExit();
        // An empty list matches the empty out signature, so callMethod still sends a reply, one
        // without values.
        return QVariantList{};
    };
    // Input.
    m["OcrFileRead"] = [&o](const QVariantList& a) {
        // The three-argument form is the extended one with its last argument fixed at 0. Indexing
        // a[0] to a[2] without a size check depends on callMethod having decoded the arguments
        // against "snn" first.
        return QVariantList{shortValue(o.OcrFileReadEx(text(a[0]), number(a[1]), number(a[2]), 0))};
    };
    m["OcrFileReadEx"] = [&o](const QVariantList& a) {
        return QVariantList{shortValue(o.OcrFileReadEx(text(a[0]), number(a[1]), number(a[2]), number(a[3])))};
    };
    m["ReadOCRFile"] = [&o](const QVariantList& a) {
        return QVariantList{shortValue(o.ReadOCRFile(text(a[0]), number(a[1])))};
    };
    m["OcrScan"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.OcrScanEx(0))}; };
    m["OcrScanEx"] = [&o](const QVariantList& a) { return QVariantList{shortValue(o.OcrScanEx(number(a[0])))}; };
    m["OcrSelectScanner"] = [&o](const QVariantList&) {
        // This member and PropSet go through the same status-command call and differ in the
        // command id alone. A dialog such a posted command opens later can appear after this call
        // has been answered.
        return QVariantList{shortValue(o.PostStatusCommand(kCmdSelectScanner))};
    };
    m["PropSet"] = [&o](const QVariantList&) {
        return QVariantList{shortValue(o.PostStatusCommand(kCmdOperationSettings))};
    };
    // Layout and recognition.
    m["OcrLayout"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.OcrLayout())}; };
    // OcrRecognize and OcrRecognizeAll share one method; the flag is false for the first and true
    // for the second.
    m["OcrRecognize"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.OcrRecognize(false))}; };
    m["OcrRecognizeAll"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.OcrRecognize(true))}; };
    m["OcrAnalize"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.OcrAnalize())}; };
    // Results.
    m["OcrGetResult"] = [&o](const QVariantList&) { return QVariantList{stringValue(o.OcrGetResult())}; };
    m["SetupTextLineInfo"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.SetupTextLineInfo())}; };
    m["GetTablelineIndex"] = [&o](const QVariantList& a) {
        return QVariantList{shortValue(o.GetTablelineIndex(number(a[0])))};
    };
    m["SetupResultRect"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.SetupResultRect())}; };
    m["GetResultCharRect"] = [&o](const QVariantList& a) {
        // Cleared first so that the four coordinates have defined values whatever the call does
        // with them. All five values go back on failure too, because the out signature "nnnnn"
        // demands them.
        TextRect rect{};
        const int result = o.GetResultCharRect(number(a[0]), rect);
        return QVariantList{shortValue(result), shortValue(rect.left), shortValue(rect.top), shortValue(rect.right),
                            shortValue(rect.bottom)};
    };
    m["SetupCellinfo"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.SetupCellinfo())}; };
    // Declared Boolean, answered 0 or -1: False after a save, True after a failure.
    m["OcrOutputFile"] = [&o](const QVariantList& a) {
        return QVariantList{QVariant(o.OcrOutputFile(number(a[0]), text(a[1])) != 0)};
    };
    m["OcrOutputFileAll"] = [&o](const QVariantList& a) {
        return QVariantList{QVariant(o.OcrOutputFileAll(number(a[0]), text(a[1])) != 0)};
    };
    m["CopyResult"] = [&o](const QVariantList& a) { return QVariantList{shortValue(o.CopyResult(number(a[0])))}; };
    m["ReplaceText"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.ReplaceText())}; };
    // Templates.
    m["SetLayoutTemplate"] = [&o](const QVariantList& a) {
        return QVariantList{shortValue(o.SetLayoutTemplate(number(a[0]), text(a[1])))};
    };
    m["GetLayoutTemplateLastError"] = [&o](const QVariantList&) {
        return QVariantList{shortValue(o.GetLayoutTemplateLastError())};
    };
    m["InitTemplateNameList"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.InitTemplateNameList())}; };
    m["GetTemplateName"] = [&o](const QVariantList& a) {
        // The number is an output of the call below and becomes the second out-value, matching
        // "sn". It starts at 0 for a call that leaves it untouched.
        int templateNumber = 0;
        const std::string name = o.GetTemplateName(number(a[0]), templateNumber);
        return QVariantList{stringValue(name), shortValue(templateNumber)};
    };
    // Profile and folders.
    m["SaveUserSetting"] = [&o](const QVariantList& a) {
        return QVariantList{shortValue(o.SaveUserSetting(text(a[0]), text(a[1]), text(a[2])))};
    };
    m["LoadUserSetting"] = [&o](const QVariantList& a) {
        return QVariantList{stringValue(o.LoadUserSetting(text(a[0]), text(a[1]), text(a[2])))};
    };
    m["GetWorkFolder"] = [&o](const QVariantList&) { return QVariantList{stringValue(o.GetWorkFolder())}; };
    // Areas of the current page.
    const auto rectOf = [](const QVariantList& a) {
        return TextRect{number(a[0]), number(a[1]), number(a[2]), number(a[3])};
    };
    // rectOf is captured by value because it is a local of this function and the handler runs long
    // after the function has returned.
    m["AddField"] = [&o, rectOf](const QVariantList& a) { return QVariantList{shortValue(o.AddField(rectOf(a)))}; };
    m["ModifyField"] = [&o, rectOf](const QVariantList& a) {
        return QVariantList{shortValue(o.ModifyField(rectOf(a)))};
    };
    m["DeleteField"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.DeleteField())}; };
    m["DeleteAllField"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.DeleteAllField())}; };
    // The page image and the pages.
    m["RotateImage"] = [&o](const QVariantList& a) { return QVariantList{shortValue(o.RotateImage(number(a[0])))}; };
    m["SkewImage"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.SkewImage())}; };
    m["RemoveNoise"] = [&o](const QVariantList& a) { return QVariantList{shortValue(o.RemoveNoise(number(a[0])))}; };
    m["OcrSaveImage"] = [&o](const QVariantList& a) {
        return QVariantList{shortValue(o.OcrSaveImage(number(a[0]), text(a[1])))};
    };
    m["OcrSaveLayoutImage"] = [&o](const QVariantList& a) {
        return QVariantList{shortValue(o.OcrSaveLayoutImage(number(a[0]), text(a[1])))};
    };
    m["DeleteImage"] = [&o](const QVariantList& a) {
        // Any value but 0 counts as true, so 1 and -1 choose the same behaviour.
        return QVariantList{shortValue(o.DeleteImage(number(a[0]) != 0))};
    };
    m["DeleteAllImage"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.DeleteAllImage())}; };
    m["DeleteTextWnd"] = [&o](const QVariantList&) { return QVariantList{shortValue(o.DeleteTextWnd())}; };

    // Properties of the page and the window.
    get["DrawWidth"] = [&o] { return shortValue(o.DrawWidth()); };
    get["DrawHeight"] = [&o] { return shortValue(o.DrawHeight()); };
    get["DrawDpi"] = [&o] { return shortValue(o.DrawDpi()); };
    get["TextPageNum"] = [&o] { return shortValue(o.TextPageNum()); };
    get["CurTextPage"] = [&o] { return shortValue(o.CurTextPage()); };
    // Setters that end in a fixed true report success for any number or text. The client gets an
    // ordinary reply even if the object adjusts or ignores the value, and has to read the property
    // back to learn what it holds.
    set["CurTextPage"] = [&o](const QVariant& v) { o.SetCurTextPage(number(v)); return true; };
    get["DrawActiveId"] = [&o] { return shortValue(o.DrawActiveId()); };
    set["DrawActiveId"] = [&o](const QVariant& v) { o.SetDrawActiveId(number(v)); return true; };
    get["TWndNum"] = [&o] { return shortValue(o.TWndNum()); };
    // Derived from the window count rather than stored: exactly one text window gives id 0, any
    // other count gives -1.
    get["CurTWndId"] = [&o] { return shortValue(o.TWndNum() == 1 ? 0 : -1); };
    get["WindowVisible"] = [&o] { return shortValue(o.windowVisible()); };
    set["WindowVisible"] = [&o](const QVariant& v) { o.SetWindowVisible(number(v)); return true; };
    get["EnableMenu"] = [&o] { return shortValue(o.enableMenu()); };
    // Here the object's own verdict is passed on, so a value it turns down reaches the client as
    // an invalid-arguments error.
    set["EnableMenu"] = [&o](const QVariant& v) { return o.SetEnableMenu(number(v)); };
    get["ShowCancel"] = [&o] { return shortValue(o.showCancel()); };
    set["ShowCancel"] = [&o](const QVariant& v) { o.setShowCancel(number(v)); return true; };
    get["RTFormat"] = [&o] { return shortValue(o.rtFormat()); };
    set["RTFormat"] = [&o](const QVariant& v) { o.setRtFormat(number(v)); return true; };
    get["UserState"] = [&o] { return shortValue(o.UserState()); };
    set["UserState"] = [&o](const QVariant& v) { o.SetUserState(number(v)); return true; };
    get["ShowMessage"] = [&o] { return shortValue(o.ShowMessage()); };
    set["ShowMessage"] = [&o](const QVariant& v) { o.SetShowMessage(number(v)); return true; };
    get["TemplateDir"] = [&o] { return stringValue(o.TemplateDir()); };
    // A getter alone is registered. Writing Language goes through setLanguage, because a refused
    // language needs one of several errors and a setter here can say no more than true or false.
    get["Language"] = [&o] { return shortValue(o.Language()); };
    // The on and off settings share Switch and SetSwitch and are told apart by their settings key,
    // so the getter and the setter of one property must name the same key.
    get["OutTableOnly"] = [&o] { return shortValue(o.Switch(keys::kTableOnlyOnExcel)); };
    set["OutTableOnly"] = [&o](const QVariant& v) { return o.SetSwitch(keys::kTableOnlyOnExcel, number(v)); };
    get["OutStr2Num"] = [&o] { return shortValue(o.Switch(keys::kStr2NumOnExcel)); };
    set["OutStr2Num"] = [&o](const QVariant& v) { return o.SetSwitch(keys::kStr2NumOnExcel, number(v)); };
    // Attributes of the selected area or of new areas.
    const std::pair<const char*, AreaAttributeGroup> attributes[] = {
        {"Form", AreaAttributeGroup::kAreaType},       {"LetterDirection", AreaAttributeGroup::kColumns},
        {"InsertCRMode", AreaAttributeGroup::kLineFeed}, {"BlancOutMode", AreaAttributeGroup::kBlanks},
        {"Rubi", AreaAttributeGroup::kRuby},
    };
    // Each binding is captured through an init-capture: clang before 16
    // cannot name a structured binding in a capture list.
    for (const auto& [name, group] : attributes) {
        // Getter and setter come from one table row and so address the same group. A new attribute
        // needs a row here and an entry in kMembers.
        get[name] = [&o, group = group] { return shortValue(o.AreaAttribute(group)); };
        set[name] = [&o, group = group](const QVariant& v) { return o.SetAreaAttribute(group, number(v)); };
    }
    get["CharAttr"] = [&o] { return shortValue(o.CharAttr()); };
    set["CharAttr"] = [&o](const QVariant& v) { o.SetCharAttr(number(v)); return true; };
    // Ruled and dotted lines of the selected areas or of new areas, as the
    // data-delimiting dialog sets them.
    using recognition::DelimitingFlag;
    // The property names do not mirror the flags word for word: RcgHorzDotline is tied to removing
    // horizontal dots, RcgHorzDotsep to letting those dots split cells. Check the pair, not the
    // name, before changing a row.
    const std::pair<const char*, DelimitingFlag> delimiting[] = {
        {"RcgKeisenAuto", recognition::kAutoRuledLines},
        {"RcgHorzLine", recognition::kHorizontalRulesSeparateRows},
        {"RcgVertLine", recognition::kVerticalRulesSeparateColumns},
        {"RcgHorzDotline", recognition::kRemoveHorizontalDots},
        {"RcgVertDotline", recognition::kRemoveVerticalDots},
        {"RcgHorzDotsep", recognition::kHorizontalDotsSplitCells},
        {"RcgVertDotsep", recognition::kVerticalDotsSplitCells},
        {"RemoveTangentialLine", recognition::kRemoveTouchingRules},
        {"CellConnect", recognition::kMergeCells},
        {"RemoveUnderline", recognition::kRemoveUnderlines},
    };
    for (const auto& [name, flag] : delimiting) {
        get[name] = [&o, flag = flag] { return shortValue(o.DelimitingFlag(flag)); };
        // Unlike CharAttr above, these setters return the object's verdict, so a value can be
        // refused.
        set[name] = [&o, flag = flag](const QVariant& v) { return o.SetDelimitingFlag(flag, number(v)); };
    }
    get["RcgNum"] = [&o] { return shortValue(o.RcgNum()); };
    get["RcgActiveId"] = [&o] { return shortValue(o.RcgActiveId()); };
    set["RcgActiveId"] = [&o](const QVariant& v) { return o.SetRcgActiveId(number(v)); };
    // The four sides share one getter and one setter and differ by the edge they pass. A client
    // therefore changes a rectangle one side at a time, with a separate call for each.
    const std::pair<const char*, RectEdge> edges[] = {
        {"RcgLeft", kEdgeLeft}, {"RcgTop", kEdgeTop}, {"RcgRight", kEdgeRight}, {"RcgBottom", kEdgeBottom}};
    for (const auto& [name, edge] : edges) {
        get[name] = [&o, edge = edge] { return shortValue(o.RcgEdge(edge)); };
        set[name] = [&o, edge = edge](const QVariant& v) { o.SetRcgEdge(edge, number(v)); return true; };
    }
    get["DispScale"] = [&o] { return shortValue(o.DispScale()); };
    set["DispScale"] = [&o](const QVariant& v) { return o.SetDispScale(number(v)); };
    // Settings of the settings sheets.
    struct ProcessOptionProperty {
        const char* name;
        // The index passed to ProcessOption and SetProcessOption. Getter and setter use the same
        // one, so a wrong number would quietly read and write a different option.
        int position;  // in "処理選択"
        // The upper bound handed to SetProcessOption; the lower bound is 0 for every row.
        int highest;
    };
    // The choices of the settings sheets: none, the paper's direction, left,
    // right, half a turn; no skew correction, the whole page, two facing
    // pages; no noise removal, automatic, small, medium, large; off and on.
    constexpr int kLastRotation = 4, kLastSkew = 2, kLastNoise = 4, kOn = 1;
    // The scan and read variants of a setting have separate positions but equal ranges.
    // PostScanSkew uses position 5 and PostReadSkew position 8, for example, and both are given
    // the range 0 to 2.
    const ProcessOptionProperty processOptions[] = {
        {"PostScanRotation", 3, kLastRotation}, {"PostScanSkew", 5, kLastSkew},
        {"PostReadRotation", 6, kLastRotation}, {"PostReadSkew", 8, kLastSkew},
        {"PostRcgOverlayImage", 14, kOn},       {"PostRcgReplaceText", 21, kOn},
        {"PostScanNoiseRemove", 22, kLastNoise}, {"PostReadNoiseRemove", 23, kLastNoise},
        {"LayoutLangAuto", 24, kOn},
    };
    for (const ProcessOptionProperty& p : processOptions) {
        // The whole row is copied into the lambda because the table is a local array that is gone
        // when the getter runs.
        get[p.name] = [&o, p] { return shortValue(o.ProcessOption(p.position)); };
        set[p.name] = [&o, p](const QVariant& v) { return o.SetProcessOption(p.position, number(v), 0, p.highest); };
    }
    get["LayoutBlock"] = [&o] { return shortValue(o.RecognitionSetting(keys::kIndentSplit)); };
    // The range 0 to 1 is passed along with the value, so the bounds are stated here and the check
    // is left to the object.
    set["LayoutBlock"] = [&o](const QVariant& v) { return o.SetRecognitionSetting(keys::kIndentSplit, number(v), 0, 1); };
    get["RcgHyphen"] = [&o] { return shortValue(o.RecognitionSetting(keys::kLineEndHyphens)); };
    set["RcgHyphen"] = [&o](const QVariant& v) { return o.SetRecognitionSetting(keys::kLineEndHyphens, number(v), 0, 1); };
    get["RcgRubiType"] = [&o] { return shortValue(o.RubyCharKind()); };
    set["RcgRubiType"] = [&o](const QVariant& v) { return o.SetRubyCharKind(number(v)); };
    // One pair of methods serves both RTF options: true selects RTFKeisen and false RTFImage, in
    // the getters as well as the setters.
    get["RTFKeisen"] = [&o] { return shortValue(o.RtfOption(true)); };
    set["RTFKeisen"] = [&o](const QVariant& v) { return o.SetRtfOption(true, number(v)); };
    get["RTFImage"] = [&o] { return shortValue(o.RtfOption(false)); };
    set["RTFImage"] = [&o](const QVariant& v) { return o.SetRtfOption(false, number(v)); };
    get["DefaultDpi"] = [&o] { return shortValue(o.DefaultDpi()); };
    set["DefaultDpi"] = [&o](const QVariant& v) { return o.SetDefaultDpi(number(v)); };
    get["Conv2SingleByteChar"] = [&o] { return shortValue(o.conv2SingleByteChar()); };
    set["Conv2SingleByteChar"] = [&o](const QVariant& v) { return o.setConv2SingleByteChar(number(v)); };
    get["ReplaceListFile"] = [&o] { return stringValue(o.ReplaceListFile()); };
    set["ReplaceListFile"] = [&o](const QVariant& v) { o.SetReplaceListFile(text(v)); return true; };
    get["UserPatternFile"] = [&o] { return stringValue(o.UserPatternFile()); };
    set["UserPatternFile"] = [&o](const QVariant& v) { o.SetUserPatternFile(text(v)); return true; };
    set["TemplateDir"] = [&o](const QVariant& v) { o.SetTemplateDir(text(v)); return true; };
    // Lines, characters and cells.
    get["CurTextLine"] = [&o] { return shortValue(o.curTextLine()); };
    // The cursor properties choose what others report: a client sets a line, table, row or column
    // first and then reads the text or cell members in further calls.
    set["CurTextLine"] = [&o](const QVariant& v) { o.setCurTextLine(number(v)); return true; };
    get["CurTextSize"] = [&o] { return shortValue(o.CurTextSize()); };
    get["CurTextString"] = [&o] { return stringValue(o.CurTextString()); };
    get["TableNum"] = [&o] { return shortValue(o.tableNum()); };
    get["CurTable"] = [&o] { return shortValue(o.curTable()); };
    set["CurTable"] = [&o](const QVariant& v) { o.setCurTable(number(v)); return true; };
    get["RowNum"] = [&o] { return shortValue(o.rowNum()); };
    get["ColNum"] = [&o] { return shortValue(o.colNum()); };
    get["CurRow"] = [&o] { return shortValue(o.curRow()); };
    set["CurRow"] = [&o](const QVariant& v) { o.setCurRow(number(v)); return true; };
    get["CurColm"] = [&o] { return shortValue(o.curColm()); };
    set["CurColm"] = [&o](const QVariant& v) { o.setCurColm(number(v)); return true; };
    get["CellText"] = [] { return QVariant(QString()); };
    // The four cell borders differ by the side they ask for. CellWidth and CellHeight have calls
    // of their own instead of being worked out here from the borders.
    get["CellLeft"] = [&o] { return shortValue(o.CellBorder(document::kSideLeft)); };
    get["CellRight"] = [&o] { return shortValue(o.CellBorder(document::kSideRight)); };
    get["CellTop"] = [&o] { return shortValue(o.CellBorder(document::kSideTop)); };
    get["CellBottom"] = [&o] { return shortValue(o.CellBorder(document::kSideBottom)); };
    get["CellWidth"] = [&o] { return shortValue(o.CellWidth()); };
    get["CellHeight"] = [&o] { return shortValue(o.CellHeight()); };
    return h;
}

}  // namespace

// Frame, object and handlers have to be initialised in that order, because the object is given
// *m_frame and buildHandlers is given *m_object. The parameter frame is empty after the move,
// hence the use of the member. The test passed to m_calls tells it when a modal widget is open.
AutomationServer::AutomationServer(CVnlOcrApp& app, FrameContext& context, std::unique_ptr<AutomationFrame> frame)
    : m_app(app),
      m_context(context),
      m_frame(std::move(frame)),
      m_object(std::make_unique<AutomationObject>(app, context, *m_frame)),
      m_handlers(std::make_unique<Handlers>(buildHandlers(*m_object, [this] {
          // The request is just noted here. serveWaitingCalls acts on it after the waiting calls
          // have been served.
          m_exitRequested = true;
          serveWhenIdle();
      }))),
      m_calls([] { return QApplication::activeModalWidget() != nullptr; }) {}

AutomationServer::~AutomationServer() {
    // The application object may already be gone when this runs at the very end of the program.
    if (qApp != nullptr) qApp->removeEventFilter(this);
    // Both checks hang on the event dispatcher's signal and use this object, so they are cut
    // before its members go away.
    QObject::disconnect(m_userEditCheck);
    QObject::disconnect(m_idleCheck);
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(kAutomationPath));
    // Once a client has been taken, acceptSender has already given the name back, and another
    // server may hold it by now.
    if (m_client.isEmpty()) bus.unregisterService(QLatin1String(kAutomationBusName));
}

// Returns false with the bus's own message in error when there is no session bus, the path is
// taken or the name cannot be had. Nothing stays registered after a failure.
bool AutomationServer::start(QString& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = bus.lastError().message();
        return false;
    }
    // The object is registered before the name, so a client that finds the name on the bus can
    // reach the object at once. SingleNode limits it to this exact path and leaves out paths below
    // it.
    if (!bus.registerVirtualObject(QLatin1String(kAutomationPath), this, QDBusConnection::SingleNode)) {
        error = bus.lastError().message();
        return false;
    }
    if (!bus.registerService(QLatin1String(kAutomationBusName))) {
        error = bus.lastError().message();
        // Takes back the registration made above, so that a failed start leaves the path free.
        bus.unregisterObject(QLatin1String(kAutomationPath));
        return false;
    }
    // A filter on the application object sees the events of every object in its thread, which is
    // how dialogs opened anywhere are noticed. It comes last, so no failure path has to remove it.
    if (qApp != nullptr) qApp->installEventFilter(this);
    return true;
}

// Describes the interface straight from kMembers, in table order, so the description and the
// dispatch share one list. The path argument is ignored because a single path is registered.
QString AutomationServer::introspect(const QString&) const {
    QString xml = QStringLiteral("<interface name=\"%1\">").arg(QLatin1String(kAutomationInterface));
    for (const Member& member : kMembers) {
        if (member.kind == kMethod) {
            xml += QStringLiteral("<method name=\"%1\">").arg(QLatin1String(member.name)) +
                   argumentXml(member.in, "in") + argumentXml(member.out, "out") + QStringLiteral("</method>");
        } else {
            // The type comes from the out field, as properties leave in empty. DrawWidth, for
            // instance, is described with type n and access read, and EnableMenu with type n and
            // access readwrite.
            xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"%3\"/>")
                       .arg(QLatin1String(member.name), QLatin1String(member.out),
                            member.kind == kReadOnly ? QStringLiteral("read") : QStringLiteral("readwrite"));
        }
    }
    return xml + QStringLiteral("</interface>");
}

// The first caller becomes the client for the rest of this server's life; m_client is not cleared
// again in this code. False means that the caller has already been sent an error, so no further
// reply may follow.
bool AutomationServer::acceptSender(const QDBusMessage& message, const QDBusConnection& connection) {
    if (m_client.isEmpty()) {
        // The sender's unique bus name, not a well-known one. It identifies one connection, so a
        // second connection from the same program counts as another client.
        m_client = message.service();
        // The next client gets a server of its own.
        QDBusConnection(connection).unregisterService(QLatin1String(kAutomationBusName));
        // The watch reports when that name leaves the bus, which also happens when the client
        // crashes without saying goodbye.
        m_clientWatcher = std::make_unique<QDBusServiceWatcher>(m_client, connection,
                                                                QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(m_clientWatcher.get(), &QDBusServiceWatcher::serviceUnregistered,
                         [this](const QString&) { clientLeft(); });
        // A client gone before the watch began is not reported by it.
        if (!QDBusConnection(connection).interface()->isServiceRegistered(m_client).value())
            QTimer::singleShot(0, [this] { clientLeft(); });
    }
    // Also true for the call that has just bound the client, so the first call is served like
    // later ones.
    if (message.service() == m_client) return true;
    QDBusConnection(connection).send(message.createErrorReply(
        QLatin1String(kErrorInUse), QStringLiteral("This server serves another client; ask the bus for %1 again.")
                                        .arg(QLatin1String(kAutomationBusName))));
    return false;
}

// Reached from the watcher and from the check for a client that had gone before the watch began;
// both leave the rest to the frame.
void AutomationServer::clientLeft() {
    m_frame->closeForClient();
}

// Decides whether a message is dispatched here or left to Qt. It has no side effects, so
// handleMessage can ask it before binding a client.
bool AutomationServer::isOwnCall(const QDBusMessage& message) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // Taken whatever its member name; property() sorts out names other than Get, Set and GetAll
    // later.
    if (message.interface() == QLatin1String(kPropertiesInterface)) return true;
    // D-Bus lets a caller leave the interface out. The member is then looked up by name alone,
    // while a different named interface is turned away.
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(kAutomationInterface)) return false;
    const Member* member = findMember(message.member());
    // The name of a property is no call, so calling DrawWidth as a method is not taken.
    return member != nullptr && member->kind == kMethod;
}

// True tells Qt that a reply has been sent or will be; false lets Qt deal with the message or
// answer it with its own error.
bool AutomationServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Comes before acceptSender so that an introspection request or a misspelled method does not
    // bind the server to whoever sent it.
    if (!isOwnCall(message)) return false;
    if (!acceptSender(message, connection)) return true;
    if (m_calls.mustWait()) {
        // Tells Qt that the reply will come later, since this function returns before the call has
        // run.
        message.setDelayedReply(true);
        // Message and connection are captured by value because the references end with this
        // function. When the call runs later, Qt no longer sees a false result, so the lambda has
        // to send the unknown-method error itself or the client would wait until its timeout.
        m_calls.wait([this, message, connection] {
            if (!serve(message, connection))
                QDBusConnection(connection).send(message.createErrorReply(QLatin1String(kErrorUnknown), message.member()));
        });
        // Without this a call queued behind a dialog the user opened would stay there, as no
        // running call would come back to look at the queue.
        serveWhenIdle();
        return true;
    }
    // Going through m_calls instead of calling serve directly marks the call as under way.
    // mustWait and the event filter's serving() test depend on that.
    return m_calls.serve([&] { return serve(message, connection); });
}

bool AutomationServer::serve(const QDBusMessage& message, const QDBusConnection& connection) {
    // Text left from an earlier call would otherwise turn this call's good answer into an error.
    m_unanswered.clear();
    bool served = false;
    if (message.interface() == QLatin1String(kPropertiesInterface)) {
        served = property(message, connection);
    } else {
        // Not null here: isOwnCall let a message outside the properties interface through only
        // after finding its member as a method.
        const Member* member = findMember(message.member());
        // UserEditMode has its own path because its reply may come much later than its start.
        // Comparing pointers works since both point into the same table. A call with arguments
        // goes to callMethod instead, where they are checked against the empty signature.
        if (member == findMember(QStringLiteral("UserEditMode")) && message.signature().isEmpty())
            served = beginUserEditMode(message, connection);
        else
            served = callMethod(*member, message, connection);
    }
    // A handler that pumps events can let more calls arrive and queue up meanwhile, and OcrExitApp
    // just sets a flag. Either needs the idle check once this call is over.
    if (m_calls.waitingCount() != 0 || m_exitRequested) serveWhenIdle();
    return served;
}

void AutomationServer::serveWhenIdle() {
    // One check at a time is enough; a second connection would schedule serveWaitingCalls twice.
    if (m_idleCheck) return;
    // Checked whenever the program is about to wait for events; the calls
    // themselves run from the event loop, never inside that signal.
    m_idleCheck = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                                   [this] {
                                       // While a call runs or a dialog is open the connection
                                       // stays, so the test is repeated the next time the program
                                       // is about to wait.
                                       if (!m_calls.ready()) return;
                                       // Disconnected before the timer is set, and the handle
                                       // cleared as well, so that serveWhenIdle can connect afresh
                                       // if serveWaitingCalls has to put things off again.
                                       QObject::disconnect(m_idleCheck);
                                       m_idleCheck = {};
                                       // The zero timer moves the work into the event loop, and
                                       // naming this as its context drops it if the server is
                                       // destroyed first.
                                       QTimer::singleShot(0, this, [this] { serveWaitingCalls(); });
                                   });
}

void AutomationServer::serveWaitingCalls() {
    // The state can change between the timer being set and this point, and a served call can open
    // a dialog. The check is then armed again, and a requested exit stays noted for the next
    // round.
    if (!m_calls.serveWaiting() || !m_calls.ready()) {
        serveWhenIdle();
        return;
    }
    // The flag is cleared before the exit starts, so one request leads to one exit even if that
    // runs an event loop of its own.
    if (std::exchange(m_exitRequested, false)) m_object->OcrExitApp();
}

// Having no window at all counts as hidden, so dialogs are cancelled in that case too.
bool AutomationServer::mainWindowHidden() const {
    const QWidget* window = m_context.parentWidget();
    return window == nullptr || !window->isVisible();
}

// It watches without swallowing: every path hands the event to the base class, and a dialog that
// must go is closed a moment later.
bool AutomationServer::eventFilter(QObject* watched, QEvent* event) {
    // Behind the hidden window no one sees a dialog, whether a call or a
    // command it posted opened it: left open it would hold every call after
    // it. A client that turned messages off sees none of its calls' dialogs
    // either, the window shown or not.
    if (event->type() != QEvent::Show || !m_app.m_bAutomation) return QObject::eventFilter(watched, event);
    // Limited to the time a call is being served. With a visible window, a dialog the user opens
    // between calls stays even when the client has turned messages off.
    const bool messagesOff = m_calls.serving() && m_app.m_bShowMessage == 0;
    if (!mainWindowHidden() && !messagesOff) return QObject::eventFilter(watched, event);
    auto* dialog = qobject_cast<QDialog*>(watched);
    // A dialog that is not modal does not hold up calls, so it is left alone.
    if (dialog == nullptr || !dialog->isModal()) return QObject::eventFilter(watched, event);
    // A box with one button only tells; anything else asks.
    const auto* box = qobject_cast<QMessageBox*>(dialog);
    // A message box with one button or none is a notice; one with Yes and No is a question, and so
    // is a dialog that is not a message box, such as one for choosing a file.
    const bool question = box == nullptr || box->buttons().size() > 1;
    // The first question of a call is kept, since later ones may just follow from its
    // cancellation. Notices are closed without being recorded, and outside a call there is no
    // reply to put the text in.
    if (question && m_calls.serving() && m_unanswered.isEmpty())
        m_unanswered = dialog->windowTitle() + (box != nullptr ? QStringLiteral(": ") + box->text() : QString());
    // The show under way maps no window (the show event comes before it),
    // and the dialog is closed from its own event loop, which has not
    // started yet; a dialog shown again later is seen as usual.
    dialog->setAttribute(Qt::WA_DontShowOnScreen, true);
    // The dialog is the timer's context, so if it is destroyed before the timer fires nothing
    // touches it.
    QTimer::singleShot(0, dialog, [dialog] {
        // Rejecting makes the code that opened the dialog see it as cancelled, the same as if a
        // user had dismissed it.
        dialog->reject();
        dialog->setAttribute(Qt::WA_DontShowOnScreen, false);
    });
    return QObject::eventFilter(watched, event);
}

// True means that the error has been sent and the caller must not reply again. It is asked after
// the handler or setter has run, so whatever that changed stays changed while its result is
// dropped.
bool AutomationServer::answeredUnanswered(const QDBusMessage& message, QDBusConnection& connection) {
    if (m_unanswered.isEmpty()) return false;
    connection.send(message.createErrorReply(
        QLatin1String(kErrorUnanswered),
        QStringLiteral("No one can answer this question behind the hidden window or with messages off; it was cancelled: %1")
            .arg(m_unanswered)));
    return true;
}

// Starts the mode and, if that works, holds the reply back until the mode has ended, so the
// client's call lasts as long as the editing.
bool AutomationServer::beginUserEditMode(const QDBusMessage& message, QDBusConnection connection) {
    const int result = m_object->BeginUserEditMode();
    // A result other than 0 means that the mode did not start. It is answered right away, since no
    // later event would answer it.
    if (result != 0) {
        connection.send(message.createReply(shortValue(result)));
        return true;
    }
    message.setDelayedReply(true);
    // More than one call can be held; they are all answered together when the mode ends.
    m_userEditCalls.push_back(message);
    // Whatever ends the mode (a menu command, a dialog, the client's own
    // UserState) runs from an event; the check follows once the events are
    // handled and the program is about to wait again.
    if (!m_userEditCheck)
        m_userEditCheck = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                           [this] { answerUserEditWhenDone(); });
    // Returning here ends the call as far as m_calls is concerned, so the client can make further
    // calls, such as setting UserState, while its edit-mode call is still unanswered.
    return true;
}

void AutomationServer::answerUserEditWhenDone() {
    // Runs each time the program is about to wait, and leaves the connection in place until the
    // object reports that the editing is done.
    if (m_userEditCalls.empty() || !m_object->UserEditDone()) return;
    QObject::disconnect(m_userEditCheck);
    m_userEditCheck = {};
    // Ends the mode before the replies go out, so a client that acts on its answer finds the mode
    // already over.
    m_object->EndUserEditMode();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The member list is emptied before the first reply is sent, so a call is answered once, and
    // the next use of the mode starts with an empty list.
    for (const QDBusMessage& call : std::exchange(m_userEditCalls, {})) bus.send(call.createReply(shortValue(0)));
}

// Returns true on every path, as each one sends exactly one reply: bad arguments, no handler, a
// cancelled question, a wrong number of results, or the results themselves.
bool AutomationServer::callMethod(const Member& member, const QDBusMessage& message, QDBusConnection connection) {
    const QString name = QLatin1String(member.name);
    // Checked before the handler is looked up. Handlers index their arguments without testing the
    // size, and a wrong call is told what the member takes.
    const DecodedArguments arguments = decodeArguments(member.in, message.arguments());
    if (!arguments.ok()) return refuseArguments(message, connection, name, member.in, arguments.error);
    const auto handler = m_handlers->methods.find(name);
    if (handler == m_handlers->methods.end()) {
        connection.send(message.createErrorReply(QLatin1String(kErrorNotBuilt), notBuiltText(name)));
        return true;
    }
    // The handler may run long and pump events; the message is answered after it.
    const QVariantList results = handler->second(arguments.values);
    // Comes before the count of results, so a cancelled question is reported as such and not as a
    // member that cannot be carried out.
    if (answeredUnanswered(message, connection)) return true;
    // A handler without its out-values did not carry out this use of the member.
    if (results.size() != static_cast<qsizetype>(std::strlen(member.out))) {
        connection.send(message.createErrorReply(QLatin1String(kErrorNotBuilt), notBuiltText(name)));
        return true;
    }
    // Each entry of the list becomes one out-value of the reply: GetTemplateName sends a string
    // and a number, not an array of two.
    connection.send(message.createReply(results));
    return true;
}

// Carries out the three calls of the standard properties interface. False means that the call or
// the interface it names is not known here, and no reply has been sent; every other path has sent
// one.
bool AutomationServer::property(const QDBusMessage& message, QDBusConnection connection) {
    const QString call = message.member();
    if (call == QLatin1String("GetAll")) {
        if (const DecodedArguments arguments = decodeArguments("s", message.arguments()); !arguments.ok())
            return refuseArguments(message, connection, call, "s", arguments.error);
        QVariantMap values;
        for (const Member& member : kMembers) {
            const auto getter = m_handlers->getters.find(QLatin1String(member.name));
            // Methods and properties without a getter are passed over, so one of them cannot make
            // the whole answer fail.
            if (member.kind != kMethod && getter != m_handlers->getters.end())
                values.insert(QLatin1String(member.name), getter->second());
        }
        connection.send(message.createReply(QVariant::fromValue(values)));
        return true;
    }
    const bool get = call == QLatin1String("Get");
    // Checked before decoding, because there is no signature to decode against for another member
    // name.
    if (!get && call != QLatin1String("Set")) return false;
    const char* signature = get ? "ss" : "ssv";
    const DecodedArguments arguments = decodeArguments(signature, message.arguments());
    if (!arguments.ok()) return refuseArguments(message, connection, call, signature, arguments.error);
    // The first argument of Get and Set names the interface the property belongs to; with another
    // one the call is left unhandled.
    if (arguments.values[0].toString() != QLatin1String(kAutomationInterface)) return false;
    const QString name = arguments.values[1].toString();
    const Member* member = findMember(name);
    // A method's name is refused here like an unknown one, with the name as the error text.
    if (member == nullptr || member->kind == kMethod) {
        connection.send(message.createErrorReply(QLatin1String(kErrorUnknown), name));
        return true;
    }
    if (get) {
        const QVariant value = propertyValue(name);
        // An invalid variant means that no getter exists. A property whose value is an empty
        // string or 0 is valid and gets a normal reply.
        if (!value.isValid()) {
            connection.send(message.createErrorReply(QLatin1String(kErrorNotBuilt), notBuiltText(name)));
            return true;
        }
        // The standard declares the answer of Get as a variant, so the value is wrapped; sent
        // bare, it would have type n or s and clients would reject the reply.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
    // A read-only property takes any value and keeps its own.
    if (member->kind == kReadOnly) {
        // Answered before the value is decoded, so even a value of the wrong type gets an empty
        // reply.
        connection.send(message.createReply());
        return true;
    }
    // The "ssv" check just shows that a variant came. This second decoding tests its content
    // against the property's own type, such as s for TemplateDir and n for RcgLeft.
    const DecodedArguments value = decodeArguments(member->out, {arguments.values[2]});
    // The refusal names the property and its type instead of Set and "ssv", which tells the client
    // what to send.
    if (!value.ok()) return refuseArguments(message, connection, name, member->out, value.error);
    const std::optional<Refusal> refusal = setProperty(name, value.values[0]);
    // A cancelled question outranks the setter's result, whether that was accepted or refused.
    if (answeredUnanswered(message, connection)) return true;
    connection.send(refusal ? message.createErrorReply(refusal->error, refusal->text) : message.createReply());
    return true;
}

// Empty means that the value was taken; otherwise the result holds the error name and text for the
// reply. It sends nothing itself.
std::optional<AutomationServer::Refusal> AutomationServer::setProperty(const QString& name, const QVariant& value) {
    // Has to come before the map lookup: Language has no setter there and would be answered as not
    // carried out.
    if (name == QLatin1String("Language")) return setLanguage(number(value));
    const auto setter = m_handlers->setters.find(name);
    if (setter == m_handlers->setters.end()) return Refusal{QLatin1String(kErrorNotBuilt), notBuiltText(name)};
    if (setter->second(value)) return std::nullopt;
    // A setter's false carries no reason, so the text names the property and the value that was
    // turned down.
    return notListed(name, value);
}

// The name is not checked against kMembers, so an unknown name gives the same invalid variant as a
// property without a getter.
QVariant AutomationServer::propertyValue(const QString& name) const {
    const auto getter = m_handlers->getters.find(name);
    return getter != m_handlers->getters.end() ? getter->second() : QVariant();
}

// Lists names in table order, Language included, without asking whether a setter is registered for
// them.
QStringList AutomationServer::writableProperties() {
    QStringList names;
    for (const Member& member : kMembers)
        if (member.kind == kProperty) names.append(QLatin1String(member.name));
    return names;
}

// Gives the one-character type, such as n or s, and an empty string for methods and unknown names,
// so a caller can use it to test whether a property exists.
QString AutomationServer::propertyType(const QString& name) {
    const Member* member = findMember(name);
    return member != nullptr && member->kind != kMethod ? QLatin1String(member->out) : QString();
}

// For Language and 99 the text reads "Language takes no value 99: the property keeps its value".
AutomationServer::Refusal AutomationServer::notListed(const QString& name, const QVariant& value) {
    return {QLatin1String(kErrorArguments),
            QStringLiteral("%1 takes no value %2: the property keeps its value").arg(name, value.toString())};
}

// Turns the object's outcome into the matching D-Bus error. Apart from kChanged, each listed
// outcome gives a refusal with its own text.
std::optional<AutomationServer::Refusal> AutomationServer::setLanguage(int value) {
    using Change = AutomationObject::LanguageChange;
    const Change change = m_object->SetLanguage(value);
    const QString name = QString::fromStdString(change.name);
    switch (change.result) {
    case Change::kChanged: return std::nullopt;
    case Change::kNotListed: return notListed(QStringLiteral("Language"), value);
    // This case and the next share one error name, since either way the language cannot be read on
    // this machine. The text tells them apart: here no engine reads it, below its data file is not
    // installed.
    case Change::kNoEngine:
        return Refusal{QLatin1String(kErrorLanguageNotInstalled),
                       QStringLiteral("%1を読む認識エンジンがありません。").arg(name)};
    case Change::kNotInstalled:
        // The text names the file to install: a model called jpn gives jpn.traineddata.
        return Refusal{QLatin1String(kErrorLanguageNotInstalled),
                       QStringLiteral("%1の言語データ (%2.traineddata) がインストールされていません。")
                           .arg(name, QString::fromStdString(change.model))};
    // Has an error name of its own because the language exists but cannot be chosen in the present
    // state; a client can tell this from a bad value without reading the text.
    case Change::kRefused:
        return Refusal{QLatin1String(kErrorRefused), QString::fromUtf8(recognition::kTextModeLockedByResults)};
    }
    // Reached just for a result outside the listed cases, which then counts as no refusal.
    return std::nullopt;
}

}  // namespace varnel
