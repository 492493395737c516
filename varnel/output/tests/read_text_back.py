#!/usr/bin/python3
"""Prints the text each saved file holds, as its own kind of reader finds it:
read_text_back.py FOLDER FILE...  (FOLDER: scratch room for conversions)

For every file a line "=== NAME" and then its text in UTF-8:
  .pdf                      pdftotext
  .csv, .txt                the byte-order mark's encoding, else Shift-JIS (cp932); CSV cells through csv
  .htm                      the declared encoding, character references resolved by html.parser;
                            XHTML also parsed by minidom (fails when not well-formed)
  .xls / .xlsx              xlrd / openpyxl cell values
  .epub / .xps              the package's XHTML text / the glyphs' UnicodeString attributes
  .rtf .doc .docx .ppt .pptx  LibreOffice headless to PDF (one run), then pdftotext
"""
import csv
import html.parser
import io
import os
import re
import subprocess
import sys
import xml.dom.minidom
import zipfile

OFFICE = ('.rtf', '.doc', '.docx', '.ppt', '.pptx')


def pdf_text(path):
    return subprocess.run(['pdftotext', '-enc', 'UTF-8', path, '-'], check=True,
                          capture_output=True).stdout.decode('utf-8')


def decoded(data):
    if data.startswith(b'\xef\xbb\xbf'):
        return data[3:].decode('utf-8')
    if data.startswith(b'\xff\xfe') or data.startswith(b'\xfe\xff'):
        return data.decode('utf-16')
    return data.decode('cp932', errors='replace')


class TextOf(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []

    def handle_data(self, data):
        self.parts.append(data)


def markup_text(text):
    parser = TextOf()
    parser.feed(text)
    parser.close()
    return '\n'.join(parser.parts)


def html_text(path):
    data = open(path, 'rb').read()
    declared = re.search(rb'charset=([A-Za-z0-9_-]+)', data)
    text = data.decode(declared.group(1).decode('ascii') if declared else 'utf-8')
    if text.startswith('<?xml'):
        # minidom takes the decoded text: expat knows no Shift-JIS itself.
        xml.dom.minidom.parseString(re.sub(r'^<\?xml[^>]*\?>', '', text).encode('utf-8'))
    return markup_text(text)


def delimited_text(path):
    text = decoded(open(path, 'rb').read())
    if path.endswith('.csv'):
        return '\n'.join(cell for row in csv.reader(io.StringIO(text, newline='')) for cell in row)
    return text


def workbook_text(path):
    if path.endswith('.xlsx'):
        import openpyxl
        book = openpyxl.load_workbook(path)
        return '\n'.join(str(c.value) for sheet in book.worksheets for row in sheet.iter_rows()
                         for c in row if c.value is not None)
    import xlrd
    book = xlrd.open_workbook(path)
    return '\n'.join(str(sheet.cell_value(r, c)) for sheet in book.sheets() for r in range(sheet.nrows)
                     for c in range(sheet.ncols) if sheet.cell_value(r, c) != '')


def epub_text(path):
    with zipfile.ZipFile(path) as book:
        return '\n'.join(markup_text(book.read(name).decode('utf-8')) for name in book.namelist()
                         if name.endswith(('.xhtml', '.html')))


def xps_text(path):
    with zipfile.ZipFile(path) as package:
        parts = []
        for name in package.namelist():
            if name.endswith('.fpage'):
                page = xml.dom.minidom.parseString(package.read(name))
                parts += [g.getAttribute('UnicodeString') for g in page.getElementsByTagName('Glyphs')]
        return '\n'.join(parts)


def main():
    folder, files = sys.argv[1], sys.argv[2:]
    office = [f for f in files if f.endswith(OFFICE)]
    if office:
        subprocess.run(['soffice', '-env:UserInstallation=file://' + folder + '/profile', '--headless',
                        '--convert-to', 'pdf', '--outdir', folder] + office, check=True, capture_output=True)
    for path in files:
        name = os.path.basename(path)
        stem, extension = os.path.splitext(name)
        if extension in OFFICE:
            text = pdf_text(os.path.join(folder, stem + '.pdf'))
        elif extension == '.pdf':
            text = pdf_text(path)
        elif extension in ('.csv', '.txt'):
            text = delimited_text(path)
        elif extension == '.htm':
            text = html_text(path)
        elif extension in ('.xls', '.xlsx'):
            text = workbook_text(path)
        elif extension == '.epub':
            text = epub_text(path)
        elif extension == '.xps':
            text = xps_text(path)
        else:
            raise SystemExit('no reader for ' + name)
        print('=== ' + name)
        print(text)


if __name__ == '__main__':
    main()
