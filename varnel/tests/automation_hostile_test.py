#!/usr/bin/python3
"""The hidden automation server meeting what hostile clients send: calls
while another runs, questions no one sees, the program's end asked for in
the middle of a call, client paths that name devices and pipes, and the
hostile files of the shared collection read through the real program.

Environment (ctest sets it): VARNEL_BIN_DIR, VARNEL_SHARED_DIR."""
import ast
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from automation_test import (INTERFACE, NAME, PHOTOTEST, PROGRAM, SHARED_DIR, START_TIMEOUT_S,  # noqa: E402
                             Client, PrivateBus, wait_for)

HOSTILE = os.path.abspath(os.path.join(SHARED_DIR, "data/hostile/readers-2"))
HOSTILE_3 = os.path.abspath(os.path.join(SHARED_DIR, "data/hostile/readers-3"))
# A call that met a question no one can answer behind the hidden window.
UNANSWERED = "Varnel.Application.Error.Unanswered"
INVALID = "org.freedesktop.DBus.Error.InvalidArgs"
# What "within seconds" means for one call in the sanitised build on a busy
# machine; a call that waits on a hidden dialog never answers at all.
PROMPT_S = 120
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")
CALL_LOG = os.path.join(HOSTILE, "automation_calls_area_during_recognition.txt")
MAKE_PDF = os.path.join(os.environ.get("VARNEL_SOURCE_DIR", "."), "varnel/input/tests/make_test_pdf.py")
# From this call on, the log's calls were sent without waiting for answers.
FIRST_UNAWAITED_CALL = 1118
INT16 = (-32768, 32767)


class Answers:
    """The answers of calls sent without waiting, in the order they came."""

    def __init__(self):
        self.order = []
        self.values = {}

    def send(self, method, name, *args):
        def answered(*values):
            self.order.append(name)
            self.values[name] = values[0] if values else None

        def failed(error):
            self.order.append(name)
            self.values[name] = error.get_dbus_name()

        method(*args, reply_handler=answered, error_handler=failed, timeout=START_TIMEOUT_S)

    def wait(self, names, timeout_s):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout_s
        while not all(name in self.values for name in names):
            if time.monotonic() > deadline:
                raise AssertionError("unanswered after %d s: %s" % (
                    timeout_s, [name for name in names if name not in self.values]))
            context.iteration(True)


def make_input_files(folder):
    """The input folder the call log names (FILES/): pages, PDFs, work files, a list."""
    os.makedirs(folder)
    run = lambda *command: subprocess.run(list(command), check=True, capture_output=True)
    join = lambda name: os.path.join(folder, name)
    run("convert", PHOTOTEST, "-resize", "50%", join("small.png"))
    run("convert", PHOTOTEST, "-resize", "50%", join("small.tif"))
    run("tiffcp", join("small.tif"), join("small.tif"), join("small.tif"), join("multi.tif"))
    run("/usr/bin/python3", MAKE_PDF, join("simple.pdf"), "1")
    run("/usr/bin/python3", MAKE_PDF, join("pages3.pdf"), "3")
    with open(join("simple.pdf"), "rb") as f:
        pdf = f.read()
    with open(join("truncated.pdf"), "wb") as f:
        f.write(pdf[:len(pdf) // 2])
    with open(join("count_2e9.pdf"), "wb") as f:
        f.write(pdf.replace(b"/Count 1", b"/Count 2000000000"))
    run("qpdf", "--encrypt", "user", "owner", "256", "--", join("simple.pdf"), join("enc_aes256_user.pdf"))
    shutil.copy(os.path.join(HOSTILE, "replace_control_bytes.lst"), join("control.lst"))
    for name in ("base.vln", "one_page.vln", "version3.vln", "version5.vln",
                 "work_entry_2000x2000_image_16x16.vln", "work_entry_odd_fields.vln"):
        shutil.copy(os.path.join(HOSTILE, "work_text_cp932_circled_one.vln"), join(name))


def read_call_log(path):
    """(number, kind, member, arguments) of every call of the log."""
    calls = []
    with open(path) as log:
        for line in log:
            if not line[:1].isdigit():
                continue
            number, kind, rest = line.rstrip("\n").split(" ", 2)
            if kind == "call":
                member, arguments = rest.split("(", 1)
                calls.append((int(number), kind, member, ast.literal_eval("(" + arguments)))
            elif kind == "Set":
                member, value = rest.split("=", 1)
                calls.append((int(number), kind, member, value))
            else:
                calls.append((int(number), kind, rest, None))
    return calls


class AutomationHostileTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="varnel-hostile-")
        self.bus = PrivateBus(self.folder)
        self.program = None
        self.stderr_path = os.path.join(self.folder, "stderr.txt")

    def tearDown(self):
        if self.program is not None and self.program.poll() is None:
            self.program.terminate()
            self.program.wait(START_TIMEOUT_S)
        self.bus.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, mainloop=None):
        """The program started hidden, its standard error kept for the sanitizers' reports."""
        with open(self.stderr_path, "w") as err:
            self.program = subprocess.Popen([PROGRAM, "-Automation"], env=self.bus.env, stderr=err)
        bus = self.bus.connect(mainloop)
        wait_for(lambda: bus.name_has_owner(NAME) or self.program.poll() is not None, START_TIMEOUT_S,
                 "the server's bus name")
        PrivateBus.assert_running(self.program)
        client = Client(bus)
        client.set("ShowMessage", 0)
        return client

    def assert_ends_cleanly(self):
        self.assertEqual(self.program.wait(START_TIMEOUT_S), 0)
        with open(self.stderr_path, errors="replace") as err:
            text = err.read()
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, text)

    def timed(self, call, *args):
        """A call's answer and how long it took."""
        started = time.monotonic()
        result = call(*args)
        return result, time.monotonic() - started

    def test_a_hidden_question_is_cancelled_and_the_exit_waits_for_the_running_call(self):
        client = self.start(DBusGMainLoop())
        client.set("Language", 1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        # Every page is recognised: recognising all pages asks whether to
        # read them again, which no one sees. The calls after it wait for it.
        answers = Answers()
        answers.send(client.call.OcrRecognizeAll, "OcrRecognizeAll")
        answers.send(lambda **kw: client.props.Set(INTERFACE, "EnableMenu", dbus.Int16(1, variant_level=1), **kw),
                     "EnableMenu")
        answers.send(client.call.OcrExitApp, "OcrExitApp")
        answers.wait(["OcrRecognizeAll", "EnableMenu", "OcrExitApp"], PROMPT_S)
        self.assertEqual(answers.values["OcrRecognizeAll"], UNANSWERED)
        self.assertEqual(answers.order, ["OcrRecognizeAll", "EnableMenu", "OcrExitApp"])
        self.assert_ends_cleanly()

    def test_calls_sent_during_a_recognition_are_served_after_it_in_order(self):
        client = self.start(DBusGMainLoop())
        client.set("Language", 1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        answers = Answers()
        answers.send(client.call.OcrRecognize, "OcrRecognize")
        answers.send(client.call.AddField, "AddField", dbus.Int16(8), dbus.Int16(10), dbus.Int16(11), dbus.Int16(12))
        answers.send(client.call.DeleteAllField, "DeleteAllField")
        answers.send(client.call.OcrFileRead, "OcrFileRead", "/proc/self/status", dbus.Int16(5), dbus.Int16(0))
        answers.send(client.call.SetupCellinfo, "SetupCellinfo")
        answers.send(client.call.OcrGetResult, "OcrGetResult")
        names = ["OcrRecognize", "AddField", "DeleteAllField", "OcrFileRead", "SetupCellinfo", "OcrGetResult"]
        answers.wait(names, START_TIMEOUT_S)
        self.assertEqual(answers.order, names)
        self.assertEqual(answers.values["OcrRecognize"], 0)
        self.assertIn("point", str(answers.values["OcrGetResult"]))
        client.OcrExitApp()
        self.assert_ends_cleanly()

    def test_a_three_page_file_read_twice_takes_every_page_then_skips_the_duplicate(self):
        three = os.path.join(self.folder, "three.tif")
        subprocess.run(["tiffcp", PHOTOTEST, PHOTOTEST, PHOTOTEST, three], check=True)
        client = self.start()
        client.set("ShowMessage", 1)  # the default: even then no one sees the page dialog
        result, took = self.timed(client.OcrFileRead, three, 0, 0)
        self.assertEqual(result, 0)
        self.assertLess(took, PROMPT_S)
        client.set("DrawActiveId", 3)
        self.assertEqual(client.get("DrawActiveId"), 3)
        result, took = self.timed(client.OcrFileRead, three, 0, 0)
        self.assertEqual(result, -2)  # registered already: skipped, no question
        self.assertLess(took, PROMPT_S)
        client.set("DrawActiveId", 4)
        self.assertEqual(client.get("DrawActiveId"), 3)
        client.OcrExitApp()
        self.assert_ends_cleanly()

    def test_client_list_paths_get_the_list_file_checks_and_control_bytes_stay_out(self):
        client = self.start()
        client.set("Language", 1)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        self.assertEqual(client.OcrRecognize(), 0)
        before = client.OcrGetResult()
        kept = client.get("ReplaceListFile")
        fifo = os.path.join(self.folder, "pipe.lst")
        os.mkfifo(fifo)
        huge = os.path.join(self.folder, "huge.lst")
        with open(huge, "wb") as out:
            out.truncate(2 * 1024 * 1024)
        for refused in ("/dev/zero", fifo, huge, self.folder):
            client.set_text("ReplaceListFile", refused)
            self.assertEqual(client.get("ReplaceListFile"), kept, refused)
        listed = os.path.join(self.folder, "mixed.lst")
        with open(listed, "wb") as out:
            out.write(b"quick\t\x01\r\nlazy\t\x1a\r\n.\t\x02\r\nbrown\tgreen\r\n")
        client.set_text("ReplaceListFile", listed)
        self.assertEqual(client.get("ReplaceListFile"), listed)
        result, took = self.timed(client.ReplaceText)
        self.assertLess(took, PROMPT_S)
        after = client.OcrGetResult()
        self.assertIn("brown", before)
        self.assertIn("green", after)
        self.assertIn("quick", after)
        self.assertIn("lazy", after)
        for control in "\x01\x02\x1a":
            self.assertNotIn(control, after)
        client.OcrExitApp()
        self.assert_ends_cleanly()

    def test_arguments_of_a_wrong_type_or_count_are_refused_and_change_nothing(self):
        client = self.start()
        client.set("ShowMessage", 1)
        kept_list = client.get("ReplaceListFile")
        set_value = lambda name, value, **kw: client.props.Set(INTERFACE, name, value, **kw)
        # (what is sent, the error expected or None when it is taken)
        cases = [
            ("32-bit number that fits", lambda: set_value("ShowMessage", dbus.Int32(0, variant_level=1)), None),
            ("string for a number", lambda: set_value("ShowMessage", dbus.String("1", variant_level=1)), INVALID),
            ("32-bit number past 16 bits",
             lambda: set_value("ShowMessage", dbus.Int32(65537, variant_level=1)), INVALID),
            ("variant in a variant", lambda: set_value("ShowMessage", dbus.Int16(1, variant_level=2)), INVALID),
            ("Boolean for a number", lambda: set_value("ShowMessage", dbus.Boolean(True, variant_level=1)), INVALID),
            ("number for a path", lambda: set_value("ReplaceListFile", dbus.Int16(5, variant_level=1)), INVALID),
            ("Set without its value", lambda: client.props.Set(INTERFACE, "ShowMessage", signature="ss"), INVALID),
            ("Get with a number", lambda: client.props.Get(INTERFACE, 3, signature="sn"), INVALID),
            ("method with 32-bit numbers",
             lambda: client.call.AddField(10, 20, 30, 40, signature="iiii"), None),
            ("method with strings for numbers",
             lambda: client.call.AddField("1", "2", "3", "4", signature="ssss"), INVALID),
            ("method short of arguments", lambda: client.call.OcrFileRead(PHOTOTEST, signature="s"), INVALID),
            ("object path for a path",
             lambda: client.call.OcrFileRead(dbus.ObjectPath("/tmp"), 0, 0, signature="onn"), INVALID),
        ]
        for name, send, expected in cases:
            with self.subTest(name):
                try:
                    send()
                    error = None
                except dbus.exceptions.DBusException as refusal:
                    error = refusal.get_dbus_name()
                self.assertEqual(error, expected)
        # Only the value that was taken changed anything.
        self.assertEqual(client.get("ShowMessage"), 0)
        self.assertEqual(client.get("ReplaceListFile"), kept_list)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        client.OcrExitApp()
        self.assert_ends_cleanly()

    def test_with_messages_off_a_call_shows_no_box_over_the_shown_window(self):
        # The boxes are really shown here, as in a user's session, not written down.
        del self.bus.env["VARNEL_MESSAGE_BOX_LOG"]
        client = self.start()
        client.set("WindowVisible", 1)
        notes = os.path.join(self.folder, "notes.txt")
        with open(notes, "w") as out:
            out.write("no image\n")
        # Read as an image kind: the file cannot be read, which a box would say.
        started = time.monotonic()
        self.assertEqual(client.call.OcrFileRead(notes, dbus.Int16(3), dbus.Int16(0), timeout=PROMPT_S), -1)
        self.assertLess(time.monotonic() - started, PROMPT_S)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        client.OcrExitApp()
        self.assert_ends_cleanly()

    def test_a_turn_code_outside_the_choices_is_refused_and_tiny_pages_read_with_every_choice(self):
        client = self.start()
        tiny = os.path.join(HOSTILE_3, "page_2x64_white.png")
        kept = client.get("PostReadRotation")
        for value in (8, 5, -1, 32767):
            with self.assertRaises(dbus.DBusException, msg=str(value)) as refused:
                client.set("PostReadRotation", value)
            self.assertEqual(refused.exception.get_dbus_name(), INVALID, value)
            self.assertEqual(client.get("PostReadRotation"), kept, value)
        wide = os.path.join(self.folder, "two_high.png")
        subprocess.run(["convert", "-size", "64x2", "xc:white", wide], check=True)
        for value in range(5):  # none, the paper's direction, left, right, half a turn
            client.set("PostReadRotation", value)
            for page in (tiny, wide):
                result, took = self.timed(client.OcrFileRead, page, 0, 0)
                self.assertIn(result, (0, -1), (value, page))
                self.assertLess(took, PROMPT_S)
                self.assertEqual(client.DeleteAllImage(), 0)
        client.OcrExitApp()
        self.assert_ends_cleanly()

    def test_a_pdf_page_whose_drawing_needs_gigabytes_is_refused_within_seconds(self):
        client = self.start()
        result, took = self.timed(client.OcrFileRead, os.path.join(HOSTILE_3, "pdf_jbig2_page_2gb.pdf"), 0, 0)
        self.assertEqual(result, -1)
        self.assertLess(took, PROMPT_S)
        self.assertEqual(client.OcrFileRead(PHOTOTEST, 0, 0), 0)
        client.OcrExitApp()
        self.assert_ends_cleanly()

    def test_work_files_and_pdfs_past_the_image_limits_are_refused_at_once(self):
        client = self.start()
        for name in ("work_image_bomb_40000x40000.vln", "work_image_1bit_65535x65535.vln"):
            result, took = self.timed(client.ReadOCRFile, os.path.join(HOSTILE, name), 0)
            self.assertEqual(result, 2, name)  # failure
            self.assertLess(took, PROMPT_S, name)
        result, took = self.timed(client.OcrFileRead, os.path.join(HOSTILE, "pdf_thin_tall_1x2159999pt.pdf"), 0, 0)
        self.assertEqual(result, -1)
        self.assertLess(took, PROMPT_S)
        # The same program still reads a sound work file and writes XHTML
        # that an XML reader takes, Windows-only characters and all.
        self.assertEqual(client.ReadOCRFile(os.path.join(HOSTILE, "work_text_cp932_circled_one.vln"), 0), 0)
        client.set("DrawActiveId", 1)
        xhtml = os.path.join(self.folder, "page.xhtml")
        self.assertFalse(client.OcrOutputFile(8, xhtml))  # False: saved
        lint = subprocess.run(["xmllint", "--noout", xhtml], capture_output=True, text=True)
        self.assertEqual(lint.returncode, 0, lint.stderr)
        with open(xhtml, "rb") as f:
            content = f.read()
        self.assertIn(b"&#9312;", content)  # circled digit one
        self.assertIn(b"&#13182;", content)  # square era name Heisei
        client.OcrExitApp()
        self.assert_ends_cleanly()


    def test_the_random_clients_call_log_replays_without_a_sanitizer_report(self):
        files = os.path.join(self.folder, "FILES")
        out = os.path.join(self.folder, "OUT")
        make_input_files(files)
        os.makedirs(out)
        client = self.start(DBusGMainLoop())
        introspection = ElementTree.fromstring(
            dbus.Interface(self.bus.connect().get_object(client.owner, "/Application"),
                           "org.freedesktop.DBus.Introspectable").Introspect())
        signatures = {method.get("name"): [arg.get("type") for arg in method.findall("arg")
                                           if arg.get("direction") == "in"]
                      for method in introspection.iter("method")}

        def local(text):
            return text.replace("FILES/", files + "/").replace("OUT/", out + "/")

        def argument(value, kind):
            # Numbers that fit go as the member's type; anything else as the
            # client sent it, for the server to refuse.
            if kind == "n":
                try:
                    number = int(value)
                    if INT16[0] <= number <= INT16[1]:
                        return dbus.Int16(number)
                except ValueError:
                    pass
            return dbus.String(local(value))

        answers = Answers()
        unawaited = []
        for number, kind, member, arguments in read_call_log(CALL_LOG):
            name = "%d %s" % (number, member)
            if kind == "Get":
                send = lambda **kw: client.props.Get(INTERFACE, member, **kw)
            elif kind == "Set":
                value = eval(local(arguments), {"dbus": dbus})  # the log's own dbus expressions
                send = lambda **kw: client.props.Set(INTERFACE, member, value, **kw)
            else:
                types = signatures.get(member, [])
                values = [argument(v, types[i] if i < len(types) else "s") for i, v in enumerate(arguments)]
                method = getattr(client.call, member)
                send = lambda **kw: method(*values, **kw)
            answers.send(send, name)
            if number < FIRST_UNAWAITED_CALL:
                answers.wait([name], START_TIMEOUT_S)
            else:
                unawaited.append(name)
        answers.wait(unawaited, START_TIMEOUT_S)
        # The server still serves, then ends as asked.
        self.assertIsInstance(client.get("DrawDpi"), int)
        client.OcrExitApp()
        self.assert_ends_cleanly()


if __name__ == "__main__":
    unittest.main()
