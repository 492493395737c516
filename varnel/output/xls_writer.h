// The binary Excel workbook (.xls): BIFF8 records in the stream "Book" of
// an OLE compound file, one worksheet per page grid.
#pragma once

#include <span>
#include <string>

#include "output/sheet_styles.h"  // for WorkbookSheet, SheetStyles, WorkbookResult

namespace varnel::writers {

// The format's own limit of columns per sheet.
inline constexpr int kMaxXlsColumns = 256;

// The workbook stream: globals (fonts, formats, cell formats, sheet list,
// shared strings), then each sheet (rows, cells, merged ranges).
document::Bytes BuildXlsBookStream(std::span<const WorkbookSheet> sheets, const SheetStyles& styles, bool numbers);

// Writes the workbook beside path and puts it in its place only when
// complete. With numbers, cell texts that read as numbers become numbers.
WorkbookResult WriteXlsWorkbook(const std::string& path, std::span<const WorkbookSheet> sheets,
                                const SheetStyles& styles, bool numbers);

}  // namespace varnel::writers
