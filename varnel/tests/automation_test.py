#!/usr/bin/python3
"""The program driven by another program over the session bus, as a client
would drive it: a private bus daemon, the real program started hidden with
-Automation (or by the bus from a service file), and python3-dbus calls.

Environment (ctest sets it): VARNEL_BIN_DIR (the built program),
VARNEL_SHARED_DIR (the shared pages), VARNEL_SOURCE_DIR (the page renderer,
the scoring tool)."""
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
from PIL import Image

BIN_DIR = os.environ.get("VARNEL_BIN_DIR", "build/test/bin")
SHARED_DIR = os.environ.get("VARNEL_SHARED_DIR", "../shared")
SOURCE_DIR = os.environ.get("VARNEL_SOURCE_DIR", ".")
PROGRAM = os.path.abspath(os.path.join(BIN_DIR, "varnel"))
PHOTOTEST = os.path.abspath(os.path.join(SHARED_DIR, "data/pages/phototest.tif"))
PHOTOTEST_GOLD = os.path.abspath(os.path.join(SHARED_DIR, "data/pages/phototest.gold.txt"))
MEIJI_SPREAD = os.path.abspath(os.path.join(SHARED_DIR, "data/pages/ndl_meiji_vertical_03.jpg"))
MEIJI_SPREAD_GOLD = os.path.abspath(os.path.join(SHARED_DIR, "data/pages/ndl_meiji_vertical_03.md"))
CER_TOOL = os.path.abspath(os.path.join(SHARED_DIR, "tools/cer.py"))
# Where Debian's Tesseract language packages put their models.
DEBIAN_TESSDATA = "/usr/share/tesseract-ocr/5/tessdata"

NAME = "Varnel.Application"
PATH = "/Application"
INTERFACE = "Varnel.Application"
# The answer to a value outside a property's list or range.
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
# Recognition in the sanitised build on a busy machine takes long: calls may wait.
CALL_TIMEOUT_S = 900
# A program start or end on a busy machine.
START_TIMEOUT_S = 300

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def wait_for(condition, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class PrivateBus:
    """A session bus of its own, with a service file that starts the program."""

    def __init__(self, folder):
        self.folder = folder
        services = os.path.join(folder, "services")
        os.makedirs(services)
        self.home = os.path.join(folder, "home")
        for sub in ("data", "config", "cache", "run"):
            os.makedirs(os.path.join(self.home, sub), mode=0o700)
        self.box_log = os.path.join(folder, "boxes.txt")
        with open(os.path.join(services, NAME + ".service"), "w") as out:
            out.write("[D-BUS Service]\nName=%s\nExec=%s -Automation\n" % (NAME, PROGRAM))
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(folder=folder, services=services))
        self.env = dict(os.environ)
        self.env.update({
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "QT_QPA_PLATFORM": "offscreen",
            "VARNEL_MESSAGE_BOX_LOG": self.box_log,
        })
        self.daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, env=self.env, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.address

    def connect(self, mainloop=None):
        return dbus.bus.BusConnection(self.address, mainloop=mainloop)

    def start_program(self, mainloop=None, stderr=None):
        """The program started by hand as a hidden server; its name awaited.
        Its standard error goes to stderr (a file) when given."""
        program = subprocess.Popen([PROGRAM, "-Automation"], env=self.env, stderr=stderr)
        bus = self.connect(mainloop)
        wait_for(lambda: bus.name_has_owner(NAME) or program.poll() is not None, START_TIMEOUT_S,
                 "the server's bus name")
        self.assert_running(program)
        return program, bus

    @staticmethod
    def assert_running(program):
        if program.poll() is not None:
            raise AssertionError("the server ended with %d" % program.returncode)

    def boxes(self):
        if not os.path.exists(self.box_log):
            return ""
        with open(self.box_log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def close(self):
        self.daemon.terminate()
        self.daemon.wait()
        self.daemon.stdout.close()


class Client:
    """One client's object: its methods and its properties."""

    def __init__(self, bus, proxy=None):
        # The server gives its name up when a client takes it; a second
        # client that reached the same server asks the bus again. So does one
        # that asked the bus while the name was passing: the bus found it
        # owned (and started nothing) and then found no owner.
        retry = ("Varnel.Application.Error.InUse", "org.freedesktop.DBus.Error.NameHasNoOwner")
        for _ in range(20):
            try:
                proxy = proxy or bus.get_object(NAME, PATH)
                self.call = dbus.Interface(proxy, INTERFACE)
                self.props = dbus.Interface(proxy, "org.freedesktop.DBus.Properties")
                self.init_result = int(self.call.OcrInit("", timeout=CALL_TIMEOUT_S))
                self.owner = proxy.bus_name
                return
            except dbus.DBusException as error:
                if error.get_dbus_name() not in retry:
                    raise
                proxy = None
        raise AssertionError("no server of its own")

    def get(self, name):
        value = self.props.Get(INTERFACE, name)
        return str(value) if isinstance(value, dbus.String) else int(value)

    def set(self, name, value):
        self.props.Set(INTERFACE, name, dbus.Int16(value, variant_level=1))

    def set_or_refusal(self, name, value):
        """Sets a number: None when it was taken, else the error's name."""
        try:
            self.set(name, value)
            return None
        except dbus.exceptions.DBusException as refusal:
            return refusal.get_dbus_name()

    def set_text(self, name, value):
        self.props.Set(INTERFACE, name, dbus.String(value, variant_level=1))

    def __getattr__(self, member):
        method = getattr(self.call, member)
        def invoke(*args):
            result = method(*args, timeout=CALL_TIMEOUT_S)
            if isinstance(result, tuple):
                return tuple(int(v) if isinstance(v, dbus.Int16) else str(v) for v in result)
            if isinstance(result, dbus.Boolean):
                return bool(result)
            if isinstance(result, dbus.String):
                return str(result)
            return None if result is None else int(result)
        return invoke


def process_ended(pid):
    """Gone, or a zombie that its parent (the bus daemon) has not reaped yet."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split()[2] == "Z"
    except FileNotFoundError:
        return True


def cer(gold_path, text, mode="latin"):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as hyp:
        hyp.write(text)
    try:
        out = subprocess.run(["/usr/bin/python3", CER_TOOL, mode, gold_path, hyp.name], capture_output=True,
                             text=True, check=True).stdout.split()
    finally:
        os.unlink(hyp.name)
    return float(out[3])


def words(text):
    return " ".join(text.split())


class HtmlText(html.parser.HTMLParser):
    """The text of an HTML file as a browser shows it (body only)."""

    def __init__(self):
        super().__init__()
        self.parts = []
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("style", "script", "title", "head"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag in ("style", "script", "title", "head"):
            self.skip -= 1

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


class AutomationTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnel-automation-")
        self.bus = PrivateBus(self.folder)
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            if program.poll() is None:
                program.terminate()
                program.wait(START_TIMEOUT_S)
        self.bus.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def started(self, mainloop=None):
        program, connection = self.bus.start_program(mainloop)
        self.programs.append(program)
        return program, Client(connection)

    def test_reads_recognises_and_hands_back_the_page_line_by_line(self):
        program, client = self.started()
        self.assertEqual(client.init_result, 0)
        client.set("Language", 1)  # English, as the page is
        self.assertEqual(client.get("Language"), 1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.get("TextPageNum"), 1)
        self.assertGreater(client.get("DrawWidth"), 0)
        self.assertGreater(client.get("DrawDpi"), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        text = client.OcrGetResult()
        self.assertLessEqual(cer(PHOTOTEST_GOLD, text), 0.01, text)

        lines = client.SetupTextLineInfo()
        self.assertGreater(lines, 3)
        joined = ""
        for line in range(1, lines + 1):
            client.set("CurTextLine", line)
            self.assertEqual(client.get("CurTextLine"), line)
            string = client.get("CurTextString")
            if string.strip():
                self.assertGreater(client.get("CurTextSize"), 0, string)
            joined += string
        self.assertEqual(words(joined), words(text))
        # Past the last line the line stays; line 0 has no text.
        client.set("CurTextLine", lines + 1)
        self.assertEqual(client.get("CurTextLine"), lines)
        client.set("CurTextLine", 0)
        self.assertEqual(client.get("CurTextString"), "")

        characters = client.SetupResultRect()
        # Line ends count as characters (one record each), and so does the
        # page's end-of-text record that OcrGetResult leaves out; marks do not.
        self.assertEqual(characters, len(text.replace("\r\n", "\n")) + 1)
        result, left, top, right, bottom = client.GetResultCharRect(0)
        self.assertEqual(result, 1)
        # The English engine's characters come with their x values negated.
        self.assertLess(-left, -right)
        self.assertGreater(-left, 0)
        self.assertLess(top, bottom)

        # The program's own saves: Shift-JIS text, and HTML read back by a parser.
        text_path = os.path.join(self.folder, "page.txt")
        self.assertFalse(client.OcrOutputFile(1, text_path))  # False: saved
        with open(text_path, encoding="cp932") as saved:
            # The text save ends each page with the page terminator of the settings.
            self.assertEqual(words(saved.read()), words(text + "\n---------------------[End of Page 1]"
                                                              "---------------------"))
        html_path = os.path.join(self.folder, "pages.html")
        self.assertFalse(client.OcrOutputFileAll(4, html_path))
        parser = HtmlText()
        with open(html_path, "rb") as saved:
            raw = saved.read()
        parser.feed(raw.decode("utf-8") if b"utf-8" in raw[:400].lower() else raw.decode("cp932"))
        self.assertEqual(words("".join(parser.parts)), words(text))

        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def test_a_sheared_vertical_spread_is_read_as_it_lies(self):
        # A Meiji-era spread pressed on the glass: its columns lean half a
        # degree one way, its rows and frames half a degree the other. The
        # straightening on opening (on in a fresh profile) once turned the
        # page by the columns alone, doubling the lean of the rows, and the
        # spread read at 45.0 % where the layout library's page probe reads
        # the file at 32.9 %. No turn straightens both: the page stays.
        with Image.open(MEIJI_SPREAD) as image:
            size = image.size
        program, client = self.started()
        client.set("Language", 0)  # Japanese
        self.assertEqual(client.OcrFileReadEx(MEIJI_SPREAD, 0, 0, 0), 0)
        self.assertEqual((client.get("DrawWidth"), client.get("DrawHeight")), size)
        self.assertEqual(client.OcrRecognize(), 0)
        text = client.OcrGetResult()
        self.assertLessEqual(cer(MEIJI_SPREAD_GOLD, text, "cjk"), 0.40, text)
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)

    def test_result_codes_before_init_without_page_without_result_and_for_unwritable_paths(self):
        program, connection = self.bus.start_program()
        self.programs.append(program)
        proxy = connection.get_object(NAME, PATH)
        raw = dbus.Interface(proxy, INTERFACE)
        unwritable = "/proc/varnel-no-such-folder/out.txt"
        # Before OcrInit nothing is loaded: the members answer their failure values.
        before = [
            ("SetupTextLineInfo", (), -3),
            ("OcrGetResult", (), ""),
            ("SetupResultRect", (), -1),
            ("OcrOutputFileAll", (1, os.path.join(self.folder, "a.txt")), True),
            ("ShowProperty", (7,), 0),
        ]
        for member, args, expected in before:
            self.assertEqual(getattr(raw, member)(*args, timeout=CALL_TIMEOUT_S), expected, member)
        client = Client(connection, proxy)
        self.assertEqual(client.init_result, 0)
        no_page = [
            ("OcrRecognize", (), -1),
            ("OcrLayout", (), -1),
            ("SetupTextLineInfo", (), -3),
            ("OcrFileRead", (os.path.join(self.folder, "missing.tif"), 0, 0), -1),
            ("OcrFileRead", (os.path.join(self.folder, "notes.txt"), 0, 0), -1),
            ("SetLayoutTemplate", (2, "請求書"), -1),
            ("InitTemplateNameList", (), 0),
            ("GetTemplateName", (0,), ("", -1)),
        ]
        for member, args, expected in no_page:
            self.assertEqual(getattr(client, member)(*args), expected, member)
        self.assertEqual(client.get("DrawDpi"), -1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        no_result = [
            ("SetupTextLineInfo", (), -3),
            ("OcrGetResult", (), ""),
            ("SetupResultRect", (), -1),
            ("OcrOutputFile", (1, os.path.join(self.folder, "b.txt")), True),
        ]
        for member, args, expected in no_result:
            self.assertEqual(getattr(client, member)(*args), expected, member)
        self.assertEqual(client.get("CurTextSize"), -1)
        self.assertEqual(client.get("CurTextString"), "")
        client.set("Language", 1)
        self.assertEqual(client.OcrRecognize(), 0)
        unwritable_saves = [
            ("OcrOutputFile", (1, unwritable), True),
            ("OcrOutputFileAll", (4, unwritable), True),
            ("OcrOutputFileAll", (1, ""), True),
        ]
        for member, args, expected in unwritable_saves:
            self.assertEqual(getattr(client, member)(*args), expected, member)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "b.txt")))
        # Read-only properties keep their value.
        # Switches take 0 or 1 and refuse anything else, keeping their value.
        for value, expected in ((1, 1), (5, 1), (0, 0), (-1, 0)):
            self.assertEqual(client.set_or_refusal("OutTableOnly", value), None if value in (0, 1) else INVALID_ARGS,
                             value)
            self.assertEqual(client.get("OutTableOnly"), expected, value)
        width = client.get("DrawWidth")
        client.set("DrawWidth", 5)
        self.assertEqual(client.get("DrawWidth"), width)
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)

    def test_settings_properties_keep_what_they_accept(self):
        program, client = self.started()
        # (property, value written, value read back): a value outside a
        # property's list or range is refused and leaves the one before.
        rows = [
            ("DefaultDpi", 300, 300), ("DefaultDpi", 100, 300), ("DefaultDpi", 1200, 300), ("DefaultDpi", 600, 600),
            ("RcgRubiType", 2, 2), ("RcgRubiType", 0, 2), ("RcgRubiType", 4, 2),
            ("LayoutBlock", 1, 1), ("LayoutBlock", 5, 1), ("LayoutBlock", 0, 0),
            ("LayoutLangAuto", 1, 1), ("LayoutLangAuto", 2, 1),
            ("PostReadRotation", 3, 3), ("PostReadRotation", -1, 3), ("PostReadRotation", 8, 3),
            ("PostReadRotation", 5, 3), ("PostReadRotation", 4, 4),
            ("PostScanRotation", 4, 4), ("PostScanRotation", 5, 4),
            ("PostScanSkew", 2, 2), ("PostScanSkew", 3, 2), ("PostReadSkew", 1, 1), ("PostReadSkew", 3, 1),
            ("PostReadNoiseRemove", 4, 4), ("PostReadNoiseRemove", 5, 4),
            ("PostScanNoiseRemove", 2, 2), ("PostScanNoiseRemove", 9, 2),
            ("PostRcgReplaceText", 1, 1), ("PostRcgReplaceText", 2, 1),
            ("PostRcgOverlayImage", 0, 0), ("PostRcgOverlayImage", 2, 0),
            ("RcgHyphen", 1, 1), ("RcgHyphen", -2, 1), ("RcgHyphen", 2, 1),
            ("RTFKeisen", 0, 0), ("RTFKeisen", 7, 0), ("RTFImage", 0, 0), ("RTFImage", 1, 1),
            ("Conv2SingleByteChar", 2, 2), ("Conv2SingleByteChar", 3, 2),
            ("EnableMenu", 1, 1), ("EnableMenu", 2, 1),
            # Attributes of new areas, as the attribute commands set them.
            ("Form", 3, 3), ("Form", 5, 3), ("Form", 1, 1), ("Form", 2, 2),
            ("InsertCRMode", 2, 2), ("InsertCRMode", 3, 2),
            ("LetterDirection", 4, 4), ("LetterDirection", 9, 4),
            ("BlancOutMode", 1, 1), ("BlancOutMode", 0, 0), ("BlancOutMode", 2, 0),
            ("Rubi", 1, 1), ("Rubi", 2, 2), ("Rubi", 9, 2), ("Rubi", 0, 0),
            ("RcgHorzLine", 0, 0), ("RcgHorzLine", 2, 0), ("RcgRubiType", -32768, 2), ("DefaultDpi", 32767, 600),
        ]
        for name, value, expected in rows:
            # A value read back as written was taken; any other was refused.
            self.assertEqual(client.set_or_refusal(name, value), None if value == expected else INVALID_ARGS,
                             "%s = %d" % (name, value))
            self.assertEqual(client.get(name), expected, "%s = %d" % (name, value))
        replace_list = os.path.join(self.folder, "置換.txt")
        templates = os.path.join(self.folder, "templates")
        os.makedirs(templates)
        for name, value in (("ReplaceListFile", replace_list), ("TemplateDir", templates)):
            client.set_text(name, value)
            self.assertEqual(client.get(name), value, name)
        self.assertTrue(client.get("UserPatternFile"))
        # A pattern dictionary of an older version set by the client: nobody
        # is asked, a new one beside it is used and the older file stays.
        older = os.path.join(self.folder, "USRPAT.upt")
        streams = os.path.join(self.folder, "older-streams")
        os.makedirs(streams)
        record = struct.pack("<h", 1) + bytes([0x93, 0xFA]) + struct.pack("<h", 1) + bytes(512)
        for name, data in (("Vnl90 Index", b"\0\0"), ("Vnl90 Image", struct.pack("<h", 1) + record)):
            with open(os.path.join(streams, name), "wb") as stream:
                stream.write(data)
        subprocess.run(["gsf", "createole", older, "Vnl90 Index", "Vnl90 Image"], cwd=streams, check=True,
                       capture_output=True)
        with open(older, "rb") as stored:
            before = stored.read()
        client.set_text("UserPatternFile", older)
        self.assertEqual(client.get("UserPatternFile"), os.path.join(self.folder, "USRPAT@vnlV11.upt"))
        with open(older, "rb") as stored:
            self.assertEqual(stored.read(), before)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "USRPAT.UPB")))
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def test_areas_and_the_page_image(self):
        program, client = self.started()
        picture = os.path.join(self.folder, "page.png")
        # Without a page there is no picture window: the members fail.
        no_picture = [
            ("AddField", (100, 50, 300, 400), -1),
            ("DeleteField", (), -1),
            ("SkewImage", (), -1),
            ("RemoveNoise", (1,), -1),
            ("OcrSaveImage", (12, picture), -1),
            ("DeleteImage", (0,), -1),
            ("DeleteTextWnd", (), -1),
            ("RotateImage", (90,), 0),  # nothing turns, and the answer is still 0
            ("RotateImage", (0,), -1),
        ]
        for member, args, expected in no_picture:
            self.assertEqual(getattr(client, member)(*args), expected, member)
        self.assertEqual(client.get("RcgNum"), -1)
        self.assertFalse(os.path.exists(picture))

        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        # A page read is not shown until the client makes it current.
        self.assertEqual(client.get("RcgNum"), -1)
        client.set("CurTextPage", 1)
        self.assertEqual(client.get("RcgNum"), 0)
        self.assertEqual(client.get("RcgActiveId"), -1)
        # Empty rectangles and one outside the image add nothing.
        for rect, expected in (((100, 50, 100, 400), -1), ((100, 400, 300, 400), -1), ((0, 0, 30000, 30000), -2)):
            self.assertEqual(client.AddField(*rect), expected, rect)
        self.assertEqual(client.get("RcgNum"), 0)
        # An area drawn is laid out at once: one or more areas inside it.
        self.assertEqual(client.AddField(50, 40, 600, 200), 0)
        self.assertGreaterEqual(client.get("RcgNum"), 1)
        client.set("RcgActiveId", 1)
        self.assertEqual(client.get("RcgActiveId"), 1)
        self.assertEqual(client.ModifyField(300, 50, 200, 220), -1)
        self.assertEqual(client.ModifyField(60, 50, 500, 220), 0)
        edges = [client.get(name) for name in ("RcgLeft", "RcgTop", "RcgRight", "RcgBottom")]
        self.assertEqual(edges, [60, 50, 500, 220])
        client.set("RcgRight", 550)
        self.assertEqual(client.get("RcgRight"), 550)
        self.assertEqual(client.get("RcgLeft"), 60)
        # The selected area goes (laid out again as a deletion range).
        self.assertEqual(client.DeleteField(), 0)
        self.assertEqual(client.AddField(50, 250, 600, 440), 0)
        self.assertEqual(client.DeleteAllField(), 0)
        self.assertEqual(client.get("RcgNum"), 0)
        # With no area there is nothing to delete.
        self.assertEqual(client.get("RcgActiveId"), -1)
        self.assertEqual(client.DeleteField(), -1)

        client.set("DispScale", 2)
        self.assertEqual(client.get("DispScale"), 2)
        self.assertEqual(client.set_or_refusal("DispScale", 7), INVALID_ARGS)
        self.assertEqual(client.get("DispScale"), 2)

        width, height = client.get("DrawWidth"), client.get("DrawHeight")
        for member, args, expected in (("RotateImage", (45,), -1), ("RemoveNoise", (0,), -1),
                                       ("RemoveNoise", (5,), -1), ("RemoveNoise", (2,), 0)):
            self.assertEqual(getattr(client, member)(*args), expected, (member, args))
        self.assertEqual((client.get("DrawWidth"), client.get("DrawHeight")), (width, height))
        self.assertEqual(client.RotateImage(90), 0)
        self.assertEqual((client.get("DrawWidth"), client.get("DrawHeight")), (height, width))
        self.assertEqual(client.OcrSaveImage(12, picture), 0)
        with open(picture, "rb") as saved:
            header = saved.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", header[16:24]), (height, width))

        # Turned upright by the orientation read on the page: a quarter turn
        # counter-clockwise undoes the one of RotateImage(90), and the text reads again.
        self.assertEqual(client.RotateImage(0), 90)
        self.assertEqual((client.get("DrawWidth"), client.get("DrawHeight")), (width, height))
        self.assertEqual(client.RotateImage(0), 0)  # upright: it stays
        client.set("Language", 1)
        self.assertEqual(client.OcrRecognize(), 0)
        self.assertLessEqual(cer(PHOTOTEST_GOLD, client.OcrGetResult()), 0.01)
        self.assertEqual(client.DeleteTextWnd(), 0)
        self.assertEqual(client.OcrGetResult(), "")
        self.assertEqual(client.DeleteTextWnd(), -1)
        self.assertEqual(client.DeleteImage(0), 0)
        self.assertEqual(client.get("TextPageNum"), 0)
        self.assertEqual(client.DeleteImage(0), -1)
        second = os.path.join(self.folder, "second.tif")
        shutil.copy(PHOTOTEST, second)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.OcrFileRead(second, 0, 0), 0)
        self.assertEqual(client.get("TextPageNum"), 2)
        self.assertEqual(client.DeleteAllImage(), 0)
        self.assertEqual(client.get("TextPageNum"), 0)
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def test_ruled_line_and_character_kind_properties_reach_new_areas_and_the_selected_one(self):
        program, client = self.started()
        # Without a picture window: the attributes of new areas. Values
        # other than 0 and 1 are refused and leave a flag.
        rows = [
            ("RcgKeisenAuto", 0, 0), ("RcgKeisenAuto", 2, 0), ("RcgKeisenAuto", 1, 1),
            ("RcgHorzLine", 0, 0), ("RcgVertLine", 0, 0), ("RcgHorzDotline", 0, 0), ("RcgVertDotline", 0, 0),
            ("RcgHorzDotsep", 0, 0), ("RcgVertDotsep", 0, 0), ("RemoveTangentialLine", 0, 0),
            ("CellConnect", 0, 0), ("CellConnect", -1, 0), ("RemoveUnderline", 0, 0), ("RemoveUnderline", 1, 1),
            ("CharAttr", 12, 12), ("CharAttr", -3, -3), ("CharAttr", 4, 4),
        ]
        for name, value, expected in rows:
            self.assertEqual(client.set_or_refusal(name, value), None if value == expected else INVALID_ARGS,
                             "%s = %d" % (name, value))
            self.assertEqual(client.get(name), expected, "%s = %d" % (name, value))
        client.set("RcgKeisenAuto", 0)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        client.set("CurTextPage", 1)
        self.assertEqual(client.AddField(50, 40, 600, 200), 0)
        client.set("RcgActiveId", 1)
        # The area drawn took the attributes of new areas.
        flags = {name: client.get(name) for name in ("RcgKeisenAuto", "CellConnect", "RemoveUnderline", "RcgHorzLine")}
        self.assertEqual(flags, {"RcgKeisenAuto": 0, "CellConnect": 0, "RemoveUnderline": 1, "RcgHorzLine": 0})
        # A value for the selected area changes that area.
        client.set("CellConnect", 1)
        client.set("RcgActiveId", 1)
        self.assertEqual(client.get("CellConnect"), 1)
        client.set("CharAttr", 9)
        self.assertEqual(client.get("CharAttr"), 9)
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def on_display(self):
        """The programs started from now on show their windows on a display of their own."""
        display = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(display.stdout.close)
        self.addCleanup(display.wait)
        self.addCleanup(display.terminate)
        self.bus.env.update({"DISPLAY": ":" + display.stdout.readline().strip(), "QT_QPA_PLATFORM": "xcb"})

    def test_results_copied_replaced_analysed_and_the_layout_image_saved(self):
        # A real display: the clipboard is read by another program.
        self.on_display()
        program, client = self.started()
        layout_image = os.path.join(self.folder, "layout.png")
        # Without a text window or a page the members fail.
        for member, args in (("CopyResult", (1,)), ("CopyResult", (2,)), ("CopyResult", (6,)), ("ReplaceText", ()),
                             ("OcrAnalize", ()), ("OcrSaveLayoutImage", (12, layout_image))):
            self.assertEqual(getattr(client, member)(*args), -1, member)
        replace_list = os.path.join(self.folder, "replace.txt")
        with open(replace_list, "wb") as out:
            out.write("lazy\tSLEEPY\r\n".encode("cp932"))
        client.set_text("ReplaceListFile", replace_list)
        client.set("Language", 1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        client.set("CurTextPage", 1)
        self.assertEqual(client.OcrRecognize(), 0)
        self.assertEqual(client.CopyResult(7), -1)
        self.assertEqual(client.get("TWndNum"), 1)
        self.assertIn("lazy", client.OcrGetResult())
        self.assertEqual(client.ReplaceText(), 0)
        text = client.OcrGetResult()
        self.assertIn("SLEEPY", text)
        self.assertNotIn("lazy", text)
        self.assertEqual(client.OcrAnalize(), 0)

        def clipboard(kind):
            return subprocess.run(["xclip", "-selection", "clipboard", "-t", kind, "-o"], env=self.bus.env,
                                  capture_output=True, check=True, timeout=START_TIMEOUT_S).stdout

        self.assertEqual(client.CopyResult(1), 0)
        self.assertEqual(words(clipboard("UTF8_STRING").decode("utf-8")), words(text))
        # The RTF keeps the layout; LibreOffice reads its text back.
        self.assertEqual(client.CopyResult(2), 0)
        rtf = clipboard("text/rtf")
        self.assertTrue(rtf.startswith(b"{\\rtf"), rtf[:40])
        self.assertIn("SLEEPY", self.office_text(rtf, "copied.rtf", "txt:Text"))
        self.assertEqual(client.CopyResult(6), 0)
        workbook = clipboard('application/x-openoffice-biff-8;windows_formatname="Biff8"')
        self.assertIn("SLEEPY", self.office_text(workbook, "copied.xls", "csv"))
        # The work file stays until the next copy.
        self.assertTrue(os.path.exists(os.path.join(client.GetWorkFolder(), "$vnlexcel.tmp")))

        self.assertEqual(client.OcrSaveLayoutImage(12, layout_image), 0)
        with open(layout_image, "rb") as saved:
            header = saved.read(26)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", header[16:24]), (client.get("DrawWidth"), client.get("DrawHeight")))
        self.assertEqual(header[24], 1)  # the library's page is binary
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def test_the_word_by_word_english_check_never_waits_on_a_hidden_dialog(self):
        # The user chose the English check word by word, and the analysis after
        # every recognition ("処理選択" position 15): a client's program marks
        # the doubtful words instead of showing a dialog no one sees.
        profile = os.path.join(self.bus.env["XDG_CONFIG_HOME"], "varnel")
        os.makedirs(profile)
        choices = "0,0,0,1,0,1,1,0,1,1,0,1,1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,"
        with open(os.path.join(profile, "Varnel.ini"), "w", encoding="utf-8") as out:
            out.write("[解析設定]\r\n解析言語=1\r\n解析方法=0\r\n[AutoProc]\r\n処理選択=" + choices + "\r\n")
        program, client = self.started()
        client.set("Language", 1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        self.assertEqual(client.OcrAnalize(), 0)
        self.assertIn("ocr", client.OcrGetResult())  # marked, not replaced
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def office_text(self, content, name, target):
        """The text LibreOffice reads from a file of that content."""
        source = os.path.join(self.folder, name)
        with open(source, "wb") as out:
            out.write(content)
        profile = "file://" + os.path.join(self.folder, "office-profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", target,
                        "--outdir", self.folder, source], check=True, capture_output=True, timeout=START_TIMEOUT_S)
        extension = target.split(":")[0]
        with open(os.path.splitext(source)[0] + "." + extension, encoding="utf-8", errors="replace") as converted:
            return converted.read()

    def test_pages_scanned_from_the_scanner(self):
        # SANE's test scanner with its feeder of colour pages.
        sane = os.path.join(self.folder, "sane")
        os.makedirs(sane)
        with open(os.path.join(sane, "dll.conf"), "w") as out:
            out.write("test\n")
        with open(os.path.join(sane, "test.conf"), "w") as out:
            out.write('number_of_devices 1\ntest-picture "Color pattern"\nbr_x 30.0\nbr_y 40.0\n')
        self.bus.env["SANE_CONFIG_DIR"] = sane
        # The advice before scanning is switched off, as a user who ticked it off has it.
        profile = os.path.join(self.bus.env["XDG_CONFIG_HOME"], "varnel")
        os.makedirs(profile)
        with open(os.path.join(profile, "Varnel.ini"), "w") as out:
            out.write("[Settings]\r\nShowScanMessage=0\r\n")
        program, client = self.started()
        self.assertEqual(client.OcrScan(), 0)
        scanned = client.get("TextPageNum")
        self.assertGreaterEqual(scanned, 1)
        self.assertGreater(client.get("DrawWidth"), 0)
        # Another run adds its pages; the pass value changes nothing here.
        self.assertEqual(client.OcrScanEx(1), 0)
        self.assertEqual(client.get("TextPageNum"), 2 * scanned)
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def test_table_cells_of_a_ruled_table(self):
        source = os.path.join(self.folder, "table.source.txt")
        with open(source, "w", encoding="utf-8") as out:
            out.write("品名\t数量\t単価\t金額\nりんご\t12\t150\t1,800\nみかん\t30\t40\t1,200\n"
                      "ぶどう\t5\t480\t2,400\n合計\t\t\t5,400\n")
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE_DIR, "tools/render_pages/render_pages.py"),
                        "--kind", "ruled-table", "--page", "a5", "--text", source, "--out", self.folder,
                        "--name", "table"], check=True, capture_output=True)
        program, client = self.started()
        self.assertEqual(client.OcrFileRead(os.path.join(self.folder, "table.tif"), 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        self.assertEqual(client.SetupCellinfo(), 0)
        self.assertEqual(client.get("TableNum"), 1)
        client.set("CurTable", 1)
        self.assertEqual((client.get("RowNum"), client.get("ColNum")), (5, 4))
        for row in range(1, 6):
            for column in range(1, 5):
                client.set("CurRow", row)
                client.set("CurColm", column)
                cell = "cell %d,%d" % (row, column)
                for side in ("CellLeft", "CellRight", "CellTop", "CellBottom"):
                    self.assertIn(client.get(side), (1, 2, 3, 4), cell + " " + side)
                self.assertEqual((client.get("CellWidth"), client.get("CellHeight")), (1, 1), cell)
                self.assertEqual(client.get("CellText"), "")
        # A table past the last one has no rows or columns.
        client.set("CurTable", 2)
        self.assertEqual((client.get("RowNum"), client.get("ColNum")), (0, 0))
        client.SetupTextLineInfo()
        self.assertGreaterEqual(client.GetTablelineIndex(1), 1)
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)

    def render_form(self, name, form, filling, dx, dy):
        """A filled-in form page and its filled boxes (left, top, right, bottom, text)."""
        page = os.path.join(self.folder, name + ".tif")
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE_DIR, "ostrane/testing/form_page.py"), page,
                        str(form), str(filling), str(dx), str(dy)], check=True)
        return page

    def test_a_template_chosen_by_name_lays_out_a_shifted_filling_of_its_form(self):
        program, client = self.started()
        templates = client.get("TemplateDir")
        self.assertTrue(templates)
        # Two forms registered from outside, as a user's template folder holds them.
        for form, name in ((1, "Invoice"), (0, "Application form")):
            page = self.render_form("form%d" % form, form, 0, 0, 0)
            subprocess.run([os.path.join(BIN_DIR, "form_template"), templates, name, page, page + ".tsv"],
                           check=True, capture_output=True)
        self.assertEqual(client.InitTemplateNameList(), 2)
        names = [client.GetTemplateName(index) for index in range(3)]
        self.assertEqual(names, [("Invoice", 0), ("Application form", 1), ("", -1)])
        self.assertEqual(client.GetTemplateName(-1), ("", -1))

        self.assertEqual(client.SetLayoutTemplate(2, "Application"), -1)  # names match whole
        self.assertEqual(client.SetLayoutTemplate(2, "Application form"), 1)
        # The second filling of form 0, moved by 2 and 1.5 mm at 300 dpi.
        second = self.render_form("second", 0, 1, 24, 18)
        client.set("Language", 1)
        self.assertEqual(client.OcrFileRead(second, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        self.assertEqual(client.GetLayoutTemplateLastError(), 0)
        text = words(client.OcrGetResult())
        with open(second + ".tsv", encoding="utf-8") as boxes:
            for line in boxes:
                self.assertIn(line.rstrip("\n").split("\t")[4], text)

        # The step really reads the named template: with its data file cut
        # short, the next page's layout reports the damage.
        data = os.path.join(templates, "slot001")
        with open(data, "r+b") as f:
            f.truncate(10)
        # Each run on a page of its own (a file already read is not added again).
        third, fourth = (os.path.join(self.folder, name + ".tif") for name in ("third", "fourth"))
        shutil.copy(second, third)
        shutil.copy(second, fourth)
        self.assertEqual(client.OcrFileRead(third, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        self.assertEqual(client.GetLayoutTemplateLastError(), -123)
        # No template: the step does not run.
        self.assertEqual(client.SetLayoutTemplate(0, ""), 0)
        self.assertEqual(client.OcrFileRead(fourth, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        self.assertEqual(client.GetLayoutTemplateLastError(), 0)
        self.assertIn("Alan Turing", words(client.OcrGetResult()))
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def test_a_work_file_saved_by_one_program_is_read_by_the_next(self):
        program, client = self.started()
        client.set("Language", 1)  # English, as the page is
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        text = client.OcrGetResult()
        work = os.path.join(self.folder, "session.vln")
        self.assertFalse(client.OcrOutputFile(99, work))  # False: saved
        with open(work, "rb") as saved:
            self.assertEqual(saved.read(5), b"VLN\x0a\x00")
        # Its page is registered already: nothing new (4). A file that is no
        # work file fails (2).
        self.assertEqual(client.ReadOCRFile(work, 0), 4)
        other = os.path.join(self.folder, "other.vln")
        with open(other, "wb") as wrong:
            wrong.write(b"BM" + bytes(20))
        self.assertEqual(client.ReadOCRFile(other, 0), 2)
        self.assertEqual(client.get("TextPageNum"), 1)
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)

        # The next program takes the page with its text from the work file.
        program, client = self.started()
        self.assertEqual(client.ReadOCRFile(work, 1), 0)
        self.assertEqual(client.get("TextPageNum"), 1)
        self.assertEqual(words(client.OcrGetResult()), words(text))
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def test_language_values_choose_an_installed_engine_or_say_what_is_missing(self):
        # A model found where the engines look for them: Ukrainian read with
        # the English data, only to be found.
        models = os.path.join(self.folder, "tessdata")
        os.makedirs(models)
        os.symlink(os.path.join(DEBIAN_TESSDATA, "eng.traineddata"), os.path.join(models, "ukr.traineddata"))
        self.bus.env["TESSDATA_PREFIX"] = models
        program, client = self.started()

        def installed(model):
            return any(os.path.exists(os.path.join(folder, model + ".traineddata")) for folder in (models, DEBIAN_TESSDATA))

        # (value, the model that reads it or None for the program's own
        # engines, what the property reads back once set)
        rows = [
            (0, None, 0), (1, None, 1), (2, None, 2),
            (3, "deu", 3), (4, "fra", 4), (5, "spa", 5), (6, "ita", 6), (13, "rus", 13),
            (14, "isl", 14), (20, "ukr", 14), (54, "eng", 14), (37, "tur", 14),
            (15, "", 14), (57, "", 14),  # Aymara and Upper Sorbian: no engine reads them
            (201, "chi_sim", 201), (202, "chi_tra", 202), (203, "kor", 203),
            (1, None, 1),  # back from the Asian-language mode
        ]
        for value, model, expected in rows:
            before = client.get("Language")
            if model is None or (model and installed(model)):
                client.set("Language", value)
                self.assertEqual(client.get("Language"), expected, value)
                continue
            with self.assertRaises(dbus.DBusException, msg=str(value)) as refused:
                client.set("Language", value)
            self.assertEqual(refused.exception.get_dbus_name(), "Varnel.Application.Error.LanguageNotInstalled")
            message = refused.exception.get_dbus_message()
            self.assertIn(model + ".traineddata" if model else "認識エンジンがありません", message)
            self.assertEqual(client.get("Language"), before, value)
        # Values that name no language are refused and leave the language as it is.
        for value in (-1, 58, 200, 204):
            self.assertEqual(client.set_or_refusal("Language", value), INVALID_ARGS, value)
            self.assertEqual(client.get("Language"), 1, value)

        # With a result the engine mode stays: the switch is refused and said.
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        with self.assertRaises(dbus.DBusException) as refused:
            client.set("Language", 201)
        self.assertEqual(refused.exception.get_dbus_name(), "Varnel.Application.Error.Refused")
        self.assertEqual(client.get("Language"), 1)
        self.assertIn("認識結果が存在します。モード切替はできません。", self.bus.boxes())
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)

    def user_edit_mode(self, client):
        """UserEditMode called without waiting for its answer, on the
        client's own connection (a client with a main loop); the answer, or
        the error, comes in the list once the main loop has taken it."""
        answers = []
        client.call.UserEditMode(reply_handler=lambda result: answers.append(int(result)),
                                 error_handler=answers.append, timeout=CALL_TIMEOUT_S)
        return answers

    def answered(self, answers, count=1):
        """Takes what the bus has for the client; true once the answers are in."""
        while GLib.MainContext.default().iteration(False):
            pass
        return len(answers) >= count

    def test_user_edit_mode_waits_while_the_client_goes_on_calling_and_ends_with_its_status(self):
        program, client = self.started(DBusGMainLoop())
        client.set("UserState", 5)
        answers = self.user_edit_mode(client)
        # The mode set the status to 0; the client's next calls are served
        # while the first one waits.
        wait_for(lambda: client.get("UserState") == 0, START_TIMEOUT_S, "the user edit mode")
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.get("TextPageNum"), 1)
        # The menu values add and remove items and leave the status.
        for value in (-101, -102, -101):
            client.set("UserState", value)
            self.assertEqual(client.get("UserState"), 0, value)
        self.assertFalse(self.answered(answers))
        # A second call waits with the first; both end together.
        second = self.user_edit_mode(client)
        client.set("UserState", 1)
        wait_for(lambda: self.answered(answers) and self.answered(second), START_TIMEOUT_S, "the answers")
        self.assertEqual((answers, second), ([0], [0]))
        self.assertEqual(client.get("UserState"), 1)
        # Another status leaves the mode running.
        answers = self.user_edit_mode(client)
        wait_for(lambda: client.get("UserState") == 0, START_TIMEOUT_S, "the user edit mode")
        client.set("UserState", 3)
        self.assertEqual(client.get("TextPageNum"), 1)
        self.assertFalse(self.answered(answers))
        client.set("UserState", -1)
        wait_for(lambda: self.answered(answers), START_TIMEOUT_S, "the answer")
        self.assertEqual(answers, [0])
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)
        self.assertEqual(self.bus.boxes(), "")

    def keys(self, *keys):
        subprocess.run(["xdotool", "key"] + list(keys), env=self.bus.env, check=True,
                       timeout=START_TIMEOUT_S)

    def test_the_user_pastes_or_cancels_from_the_first_menu(self):
        self.on_display()
        program, client = self.started(DBusGMainLoop())
        client.set("Language", 1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        client.set("CurTextPage", 1)
        self.assertEqual(client.OcrRecognize(), 0)
        text = client.OcrGetResult()
        client.set("WindowVisible", 1)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid),
                                 "--name", "Varnel"], env=self.bus.env, capture_output=True, text=True, check=True,
                                timeout=START_TIMEOUT_S).stdout.split()[0]

        def shown_windows():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                                   env=self.bus.env, capture_output=True, text=True, timeout=START_TIMEOUT_S)
            return set(found.stdout.split())

        def choose(letter):
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.bus.env, check=True,
                           timeout=START_TIMEOUT_S)
            before = shown_windows()
            self.keys("alt+f")
            # The item's letter once the menu is open.
            wait_for(lambda: shown_windows() - before, START_TIMEOUT_S, "the first menu")
            self.keys(letter)

        # 貼付け(&B): the client takes the result, which stays.
        answers = self.user_edit_mode(client)
        wait_for(lambda: client.get("UserState") == 0, START_TIMEOUT_S, "the user edit mode")
        choose("b")
        wait_for(lambda: self.answered(answers), START_TIMEOUT_S, "the answer after 貼付け")
        self.assertEqual(answers, [0])
        self.assertEqual(client.get("UserState"), 1)
        self.assertEqual(client.OcrGetResult(), text)
        # The cancel item stayed; the client takes it out before the next
        # round, or the menu would hold two.
        client.set("UserState", -102)
        # キャンセル(&C): asked first (the box answers OK), then the images
        # and results go.
        answers = self.user_edit_mode(client)
        wait_for(lambda: client.get("UserState") == 0, START_TIMEOUT_S, "the user edit mode")
        choose("c")
        wait_for(lambda: self.answered(answers), START_TIMEOUT_S, "the answer after キャンセル")
        self.assertEqual(answers, [0])
        self.assertEqual(client.get("UserState"), -1)
        self.assertEqual(client.get("TextPageNum"), 0)
        self.assertEqual(client.OcrGetResult(), "")
        self.assertIn("読み込んだ画像、認識結果は破棄されます。戻りますか？", self.bus.boxes())
        client.OcrExitApp()
        self.assertEqual(program.wait(START_TIMEOUT_S), 0)

    def test_two_clients_at_once_get_two_programs_that_keep_their_own_pages(self):
        pages = {0: PHOTOTEST, 1: os.path.abspath(os.path.join(SHARED_DIR, "data/pages/eurotext.tif"))}
        seen = {}
        errors = []

        def work(index):
            try:
                connection = self.bus.connect()
                client = Client(connection)
                self.assertEqual(client.init_result, 0)
                self.assertEqual(client.OcrFileRead(pages[index], 0, 0), 0)
                pid = int(connection.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetConnectionUnixProcessID", "s",
                                                   (client.owner,)))
                seen[index] = (pid, client, connection)
            except Exception as error:  # reported on the main thread
                errors.append(error)

        threads = [threading.Thread(target=work, args=(i,)) for i in (0, 1)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(START_TIMEOUT_S)
        self.assertEqual(errors, [])
        self.assertNotEqual(seen[0][0], seen[1][0])
        folders = set()
        for index in (0, 1):
            pid, client, _ = seen[index]
            self.assertEqual(client.get("TextPageNum"), 1)
            folders.add(client.GetWorkFolder())
        self.assertEqual(len(folders), 2)
        self.assertNotEqual(seen[0][1].get("DrawWidth"), seen[1][1].get("DrawWidth"))
        # A client that leaves the bus ends its program.
        for index in (0, 1):
            pid, _, connection = seen[index]
            connection.close()
            wait_for(lambda: process_ended(pid), START_TIMEOUT_S, "the program's end")


if __name__ == "__main__":
    unittest.main(verbosity=2)
