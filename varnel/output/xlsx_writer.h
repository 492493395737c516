// The Excel XML workbook (.xlsx): one worksheet per page grid, written
// through libxlsxwriter, which builds and zips the package parts.
#pragma once

#include <span>
#include <string>

#include "output/sheet_styles.h"  // for WorkbookSheet, SheetStyles, WorkbookResult

namespace varnel::writers {

// Writes the sheets with the styles' formats (their ids in each grid
// cell's formatIndex) beside path and puts the file in its place only when
// complete. With numbers, cell texts that read as numbers become numbers.
WorkbookResult WriteXlsxWorkbook(const std::string& path, std::span<const WorkbookSheet> sheets,
                                 const SheetStyles& styles, bool numbers);

}  // namespace varnel::writers
