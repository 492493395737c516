#!/usr/bin/python3
"""Reads the benchmark's pages (the shared real pages and the degraded
renders of benchmark_real_pages.py) with two builds' probe_page in turn, run
after run, and prints per page the least processor time and wall time of
each build over the runs, their ratios, and whether both read the same text
(else both character error rates).

A benchmark, not a test: run it on Release builds. Alternating the builds
run by run spreads what else the machine does over both alike.

    compare_builds.py BIN_A BIN_B [--runs N] [--only SUBSTRING]
                      [--threads-a N] [--threads-b N] [--shared DIR] [--command]

--threads-x sets OMP_THREAD_LIMIT for that build (default 1; 0 leaves it
unset, as the program runs). --command reads each page with the tesseract
command too (one thread), in the same alternation, and adds its least times.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import benchmark_real_pages as bench


def run(command: list, output: str, threads: int) -> tuple:
    """Processor and wall seconds of one reading; its text goes to output."""
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    env.pop('OMP_THREAD_LIMIT', None)
    if threads > 0:
        env['OMP_THREAD_LIMIT'] = str(threads)
    started = time.monotonic()
    with open(output, 'wb') as out:
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f'{command[0]} failed on {command[-1]}')
    return usage.ru_utime + usage.ru_stime, time.monotonic() - started


def main(argv: list) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('bin_a')
    parser.add_argument('bin_b')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--only', default='')
    parser.add_argument('--threads-a', type=int, default=1)
    parser.add_argument('--threads-b', type=int, default=1)
    parser.add_argument('--shared', default=os.path.join(bench.HERE, '..', '..', '..', 'shared'))
    parser.add_argument('--command', action='store_true', help='time the tesseract command too')
    args = parser.parse_args(argv[1:])

    with tempfile.TemporaryDirectory() as folder:
        pages = bench.shared_pages(args.shared) + bench.rendered_pages(folder)
        pages = [page for page in pages if args.only in page.name]
        probes = [(os.path.join(args.bin_a, 'probe_page'), args.threads_a),
                  (os.path.join(args.bin_b, 'probe_page'), args.threads_b)]
        command_columns = f' {"cmd cpu":>8} {"cmd wall":>8}' if args.command else ''
        print(f'{"page":28} {"A cpu s":>8} {"B cpu s":>8} {"B/A":>5} {"A wall":>7} {"B wall":>7} {"B/A":>5}'
              f'{command_columns}  text')
        print('-' * (90 + len(command_columns)))
        for page in pages:
            commands = [([probe, '--lang', page.probe_lang, page.image], threads) for probe, threads in probes]
            if args.command:
                commands.append((['tesseract', page.image, 'stdout', '-l', page.tess_lang], 1))
            best = [[float('inf'), float('inf')] for _ in commands]
            outputs = [os.path.join(folder, f'{page.name}.{side}.txt') for side in 'abc'[:len(commands)]]
            for _ in range(args.runs):
                for side, (command, threads) in enumerate(commands):
                    cpu, wall = run(command, outputs[side], threads)
                    best[side] = [min(best[side][0], cpu), min(best[side][1], wall)]
            with open(outputs[0], 'rb') as a, open(outputs[1], 'rb') as b:
                same = a.read() == b.read()
            if same:
                text = 'same'
            elif page.truth:
                rates = [bench.cer(args.shared, page.mode, page.truth, output) for output in outputs]
                text = f'differs: CER {rates[0]:.1%} -> {rates[1]:.1%}'
            else:
                text = 'differs'
            (a_cpu, a_wall), (b_cpu, b_wall) = best[:2]
            command_times = f' {best[2][0]:8.2f} {best[2][1]:8.2f}' if args.command else ''
            print(f'{page.name:28} {a_cpu:8.2f} {b_cpu:8.2f} {b_cpu / a_cpu:5.2f} '
                  f'{a_wall:7.2f} {b_wall:7.2f} {b_wall / a_wall:5.2f}{command_times}  {text}', flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
