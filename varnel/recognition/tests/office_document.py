#!/usr/bin/python3
"""The documents of a running office, reached on its UNO pipe:

office_document.py PIPE wait             waits until the office answers
office_document.py PIPE open PATH [CELL] opens the file as a hidden document
                                         (with the sheet's CELL selected)
office_document.py PIPE store MODULE OUT writes the open document of the
                                         module ("writer" or "calc") by the
                                         office's own text export to OUT
office_document.py PIPE count            prints the number of open documents
office_document.py PIPE quit             ends the office
"""
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

SERVICES = {'writer': 'com.sun.star.text.TextDocument', 'calc': 'com.sun.star.sheet.SpreadsheetDocument'}
FILTERS = {'writer': 'Text (encoded)', 'calc': 'Text - txt - csv (StarCalc)'}
FILTER_OPTIONS = {'writer': 'UTF8', 'calc': '44,34,76'}
WAIT_SECONDS = 120


def desktop(pipe, wait):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
    deadline = time.monotonic() + (WAIT_SECONDS if wait else 0)
    while True:
        try:
            context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
            break
        except NoConnectException:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)
    return context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', context)


def documents(office):
    found = office.getComponents().createEnumeration()
    while found.hasMoreElements():
        yield found.nextElement()


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def main():
    pipe, command = sys.argv[1:3]
    office = desktop(pipe, command == 'wait')
    if command == 'open':
        document = office.loadComponentFromURL(uno.systemPathToFileUrl(sys.argv[3]), '_blank', 0,
                                               (prop('Hidden', True),))
        if len(sys.argv) > 4:
            cell = document.getSheets().getByIndex(0).getCellRangeByName(sys.argv[4])
            document.getCurrentController().select(cell)
    elif command == 'count':
        print(len(list(documents(office))))
    elif command == 'store':
        module, out = sys.argv[3:5]
        document = next(d for d in documents(office) if d.supportsService(SERVICES[module]))
        document.storeToURL(uno.systemPathToFileUrl(out),
                            (prop('FilterName', FILTERS[module]), prop('FilterOptions', FILTER_OPTIONS[module])))
    elif command == 'quit':
        try:
            office.terminate()
        except Exception:  # the bridge goes down with the office
            pass


if __name__ == '__main__':
    main()
