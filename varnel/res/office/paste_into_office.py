"""Pastes text into the document open in an office module, at its cursor:
paste_into_office.py OFFICE MODULE PIPE, the text (UTF-8) on standard input.

OFFICE is the office suite's program, MODULE "writer" or "calc", PIPE the
name of the pipe on which the office takes UNO connections. When nothing
answers on the pipe, the office is told to open it (a running office takes
the request from the new start; otherwise the office starts with it) and
asked again once a second for up to 20 seconds.

The document is the office's current one when it is of the module, else
its first open document of the module, else a new one. When the office's
clipboard already holds the text (the office shares the desktop's
clipboard), the office's own paste command puts it in. Otherwise the text
goes in at the same place as a paste of plain text would put it: through
the text document view's transfer interface, or in a sheet line by line
into rows and tab by tab into cells from the active cell on (numbers as
numbers).

Exit status: 0 pasted, 3 the office did not answer, 1 anything else.
"""
import os
import subprocess
import sys
import time

import uno
import unohelper
from com.sun.star.connection import NoConnectException
from com.sun.star.datatransfer import DataFlavor, UnsupportedFlavorException, XTransferable

NOT_REACHED = 3
START_WAIT_SECONDS = 20.0
RETRY_SECONDS = 1.0
TEXT_FLAVOR = 'text/plain;charset=utf-16'
MODULES = {
    'writer': ('com.sun.star.text.TextDocument', 'private:factory/swriter'),
    'calc': ('com.sun.star.sheet.SpreadsheetDocument', 'private:factory/scalc'),
}


class Text(unohelper.Base, XTransferable):
    """The text as the office's clipboard offers text."""

    def __init__(self, text):
        self.text = text

    def getTransferData(self, flavor):
        if not self.isDataFlavorSupported(flavor):
            raise UnsupportedFlavorException()
        return self.text

    def getTransferDataFlavors(self):
        flavor = DataFlavor()
        flavor.MimeType = TEXT_FLAVOR
        flavor.HumanPresentableName = 'Unicode text'
        flavor.DataType = uno.getTypeByName('string')
        return (flavor,)

    def isDataFlavorSupported(self, flavor):
        return flavor.MimeType == TEXT_FLAVOR


def connect(resolver, pipe):
    try:
        return resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
    except NoConnectException:
        return None


def reach(office, pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
    context = connect(resolver, pipe)
    if context is not None:
        return context
    subprocess.Popen([office, '--accept=pipe,name=%s;urp;' % pipe], stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + START_WAIT_SECONDS
    while time.monotonic() < deadline:
        time.sleep(RETRY_SECONDS)
        context = connect(resolver, pipe)
        if context is not None:
            return context
    return None


def open_document(desktop, module):
    service, factory = MODULES[module]
    current = desktop.getCurrentComponent()
    if current is not None and current.supportsService(service):
        return current
    documents = desktop.getComponents().createEnumeration()
    while documents.hasMoreElements():
        document = documents.nextElement()
        if document.supportsService(service):
            return document
    return desktop.loadComponentFromURL(factory, '_default', 0, ())


def fill_cells(controller, text):
    start = controller.getSelection().getRangeAddress()
    sheet = controller.getActiveSheet()
    lines = text.replace('\r\n', '\n').split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    for row, line in enumerate(lines):
        for column, value in enumerate(line.split('\t')):
            cell = sheet.getCellByPosition(start.StartColumn + column, start.StartRow + row)
            try:
                cell.setValue(float(value))
            except ValueError:
                cell.setString(value)


def clipboard_text(manager, context):
    clipboard = manager.createInstanceWithContext('com.sun.star.datatransfer.clipboard.SystemClipboard', context)
    contents = clipboard.getContents()
    if contents is None:
        return None
    for flavor in contents.getTransferDataFlavors():
        if flavor.MimeType.startswith(TEXT_FLAVOR):
            return contents.getTransferData(flavor)
    return None


def main():
    office, module, pipe = sys.argv[1:4]
    text = sys.stdin.buffer.read().decode('utf-8')
    context = reach(office, pipe)
    if context is None:
        return NOT_REACHED
    manager = context.ServiceManager
    desktop = manager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
    controller = open_document(desktop, module).getCurrentController()
    frame = controller.getFrame()
    try:
        shared = clipboard_text(manager, context) == text
    except Exception:
        shared = False
    if shared:
        dispatcher = manager.createInstanceWithContext('com.sun.star.frame.DispatchHelper', context)
        dispatcher.executeDispatch(frame, '.uno:Paste', '', 0, ())
    elif module == 'writer':
        controller.insertTransferable(Text(text))
    else:
        fill_cells(controller, text)
    # The document's window comes forward; one that another program opened
    # hidden stays so.
    window = frame.getContainerWindow()
    if window.isVisible():
        window.toFront()
        frame.activate()
    return 0


if __name__ == '__main__':
    # The answer is final once main returns: leave without the interpreter's
    # teardown, in which the UNO bridge to the office now and then crashes
    # the process after the paste was done (a crash would read as failure).
    status = main()
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(status)
