// The library's own resources: the stop box dialog, its language icons and
// the string table of the library's messages. Texts are UTF-8.
#pragma once

#include <span>

#include "afxtypes.h"   // for COLORREF
#include "resources.h"  // for AFX_STRING_ENTRY

struct DialogTemplate;

namespace ostrane::res {

// Controls of the stop box "stopMojiBox".
inline constexpr UINT kStopButtonId = 1;
inline constexpr UINT kStopTextId = 100;
inline constexpr UINT kStopIconFrameId = 1100;

// Language icons of the stop box.
inline constexpr UINT kIconJapanese = 105;
inline constexpr UINT kIconEuropeanMixed = 128;
inline constexpr UINT kIconEnglish = 133;
inline constexpr UINT kIconKorean = 135;
inline constexpr UINT kIconSimplifiedChinese = 137;
inline constexpr UINT kIconTraditionalChinese = 139;
inline constexpr UINT kIconEnglishMixed = 140;

// Controls of the layout progress box (dialog 123).
inline constexpr UINT kLayoutProgressDialogId = 123;
inline constexpr UINT kProgressSecondsId = 1093;
inline constexpr UINT kProgressFirstFrameId = 1095;  // 1095..1098, one per animation frame
inline constexpr int kProgressFrameCount = 4;
// Bitmaps of the animation frames, in frame order.
inline constexpr UINT kProgressFirstBitmap = 124;  // 124..127

// Controls of the progress box of the shake and defocus correction (dialog 136).
inline constexpr UINT kDeblurProgressDialogId = 136;
inline constexpr UINT kDeblurStageId = 1113;
inline constexpr UINT kDeblurPercentId = 1093;

// Controls of the template dialog (116).
inline constexpr UINT kTemplateDialogId = 116;
inline constexpr UINT kTemplateNamesId = 1066;     // the stored templates (not when registering)
inline constexpr UINT kTemplatePreviousId = 1002;
inline constexpr UINT kTemplateNextId = 1003;
inline constexpr UINT kTemplateActionId = 1034;    // read: show on the page; match: match

inline constexpr UINT kTemplateFolderId = 1028;
inline constexpr UINT kTemplateChangeFolderId = 2000;
inline constexpr UINT kTemplateCountId = 1026;
inline constexpr UINT kTemplateNameId = 1041;
inline constexpr UINT kTemplateExcludedId = 1027;  // hidden: kept out of automatic matching
inline constexpr UINT kTemplateUseLinesId = 1073;
inline constexpr UINT kTemplateNoAdjustId = 1087;
inline constexpr UINT kTemplateCollapseId = 1088;  // read: the dialog's lower part folded away or shown
inline constexpr UINT kTemplatePreviewId = 1030;  // the preview of the template's fields
inline constexpr UINT kTemplateReductionId = 1032;  // the preview's reduction
// The longest template name the name edit takes, in characters.
inline constexpr int kTemplateNameChars = 78;
// The selected field's attributes in the template dialog.
inline constexpr UINT kTemplateFieldNumberId = 1025;   // its position in the list
inline constexpr UINT kTemplateAreaTypeId = 1042;
inline constexpr UINT kTemplateColumnsId = 1013;       // columns and direction
inline constexpr UINT kTemplateLanguageId = 1024;
inline constexpr UINT kTemplateMixingId = 1103;        // hidden: Japanese-English mixing degree
inline constexpr UINT kTemplateKindsTextId = 1043;     // the character kinds as text
inline constexpr UINT kTemplateKindsChangeId = 1044;
inline constexpr UINT kTemplateLineFeedId = 1019;
inline constexpr UINT kTemplateBlanksId = 1020;
inline constexpr UINT kTemplateRubyId = 1075;
inline constexpr UINT kTemplateAutoLinesId = 1072;
inline constexpr UINT kTemplateHorizontalLinesId = 1016;
inline constexpr UINT kTemplateVerticalLinesId = 1017;
inline constexpr UINT kTemplateHDottedId = 1021;
inline constexpr UINT kTemplateVDottedId = 1023;
inline constexpr UINT kTemplateHDottedCellsId = 1086;
inline constexpr UINT kTemplateVDottedCellsId = 1085;
inline constexpr UINT kTemplateCellMergeId = 1083;
inline constexpr UINT kTemplateTouchingLinesId = 1084;
inline constexpr UINT kTemplateUnderlinesId = 1089;

// The window classes the library registers when it is loaded: the template
// dialog's preview and the cell grid of the table kind dialog.
inline constexpr char kPreviewWindowClass[] = "LayGazouWnd";
inline constexpr char kKindGridWindowClass[] = "AttrWnd";

// Controls of the kind dialogs of an area (107) and of a table's cells (106).
// Each kind box's id is kKindBoxBase plus its flag; the table box has its own.
inline constexpr UINT kAreaKindDialogId = 107;
inline constexpr UINT kTableKindDialogId = 106;
inline constexpr UINT kKindBoxBase = 0x1000;
inline constexpr UINT kKindTableBoxId = 0x8000;     // "個別字種"
inline constexpr UINT kKindTablesId = 1080;         // the tables of the catalogues
inline constexpr UINT kKindPickId = 1079;           // "参照..."
inline constexpr UINT kKindSetAllId = 1051;         // "全属性"
inline constexpr UINT kKindClearAllId = 1053;       // "全解除"
inline constexpr UINT kKindGridId = 1061;           // the "AttrWnd" cell grid
inline constexpr UINT kKindRowId = 1062;            // the current cell's row, from 1
inline constexpr UINT kKindColumnId = 1064;
inline constexpr UINT kKindRangeGroupId = 1065;     // "設定範囲"
inline constexpr UINT kKindRangeColumnId = 1052;    // "列"
inline constexpr UINT kKindRangeColumnDownId = 1054;
inline constexpr UINT kKindRangeColumnUpId = 1055;
inline constexpr UINT kKindRangeAllId = 1056;
inline constexpr UINT kKindRangeRowId = 1057;
inline constexpr UINT kKindRangeRowRightId = 1058;
inline constexpr UINT kKindRangeRowLeftId = 1059;

// Controls of the template export dialog (138).
inline constexpr UINT kExportDialogId = 138;
inline constexpr UINT kExportSourceId = 1111;
inline constexpr UINT kExportNamesId = 1114;
inline constexpr UINT kExportDestinationId = 1115;
inline constexpr UINT kExportBrowseSourceId = 1113;
inline constexpr UINT kExportBrowseDestinationId = 1116;

// Controls of the character-kind table dialog (114).
inline constexpr UINT kCharKindTitlesId = 3420;   // the stored tables (not when registering)
inline constexpr UINT kCharKindTitleId = 3409;    // a new table's title (registering)
inline constexpr UINT kCharKindGridId = 3407;     // the character grid with its scroll bar
inline constexpr UINT kCharKindHeadersId = 1090;  // the rows' first codes
inline constexpr UINT kCharKindNoneId = 3410;
inline constexpr UINT kCharKindAllId = 3411;
inline constexpr UINT kCharKindDefaultsId = 1091;

// An icon drawn from a colour and a short label: the script it stands for.
struct LanguageIcon {
    UINT id;
    COLORREF background;
    COLORREF foreground;
    const char* label;
};

// The modeless stop box.
// Named after the dialog resource it builds, which keeps its name.
const DialogTemplate& stopMojiBox();
// The modeless layout progress box "レイアウト処理中".
const DialogTemplate& layoutProgressBox();
// The modeless progress box of the shake and defocus correction.
const DialogTemplate& deblurProgressBox();
// The template dialog's registering form "テンプレート登録 : ".
const DialogTemplate& templateBox();
const DialogTemplate& templateExportBox();
// The kind dialogs "文章領域の文字種" (107) and "文字種ﾀﾞｲｱﾛｸﾞ" (106).
const DialogTemplate& areaKindBox();
const DialogTemplate& tableKindBox();
// The character-kind table editor "認識文字の設定".
const DialogTemplate& charKindBox();
std::span<const LanguageIcon> languageIcons();
// Messages shown by id with showLayoutError.
std::span<const AFX_STRING_ENTRY> libraryStrings();

}  // namespace ostrane::res
