// PCX pictures and DCX files of PCX pages, which the image library does not
// read, decoded for the other reader.
#pragma once

#include <QByteArray>
#include <QImage>

namespace varnel {

// 1 for a PCX picture, the page count of a DCX file, 0 for anything else.
int PcxPageCount(const QByteArray& file);
// Page (from 1) of a PCX or DCX file; a null image when the page is not
// there, is damaged or is of a layout not read here (2- and 4-bit pixels).
// A 1-bit page whose colour map is neither black-white nor white-black is
// read black on white.
QImage ReadPcxPage(const QByteArray& file, int page);

}  // namespace varnel
