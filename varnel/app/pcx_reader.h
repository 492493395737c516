// PCX pictures and DCX files of PCX pages, which the image library does not
// read, decoded for the other reader. Only the head of the file (the page
// header, and the page table of a DCX file) is read to tell what it is, and
// a page's header is held to the image limits before its rows are read.
#pragma once

#include <QImage>

class QIODevice;

namespace varnel {

// 1 for a PCX picture, the page count of a DCX file, 0 for anything else
// (a DCX table naming a page twice or a page outside the file, a device
// read as a stream). file is open for reading; its position is not kept.
int PcxPageCount(QIODevice& file);
// Page (from 1) of a PCX or DCX file; a null image when the page is not
// there, is damaged, is past the image limits or is of a layout not read
// here (2- and 4-bit pixels). A 1-bit page whose colour map is neither
// black-white nor white-black is read black on white.
QImage ReadPcxPage(QIODevice& file, int page);

}  // namespace varnel
