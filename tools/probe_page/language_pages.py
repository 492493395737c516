#!/usr/bin/python3
"""Reads rendered pages of the European and Asian languages through the
layout library's exported interface (probe_page, as the program's European
and Asian modes read them) and through the tesseract command with the same
language data (as it comes, and with --psm 6), and prints the character
error rates (the shared cer.py).

European pages: German, French and Spanish on A5 and A4 at 300 dpi.
Asian pages: simplified and traditional Chinese and two Korean pages; the
second Korean page (another text in another face) was never tuned on.

    language_pages.py BIN_DIR [--shared DIR] [--only SUBSTRING] [--keep DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile
from typing import NamedTuple

HERE = os.path.dirname(os.path.abspath(__file__))
RENDERER = os.path.join(HERE, '..', 'render_pages', 'render_pages.py')

GERMAN = [
    'Über den Wolken muss die Freiheit wohl grenzenlos sein, sagte der ältere Herr und schaute '
    'aus dem Fenster des Flugzeugs, während die Sonne über den Alpen unterging.',
    'Die Straßenbahn fährt täglich um fünf Uhr früh vom Bahnhof ab; wer später kommt, muss zu Fuß '
    'gehen oder ein Taxi nehmen, was in dieser Gegend teuer ist.',
    'Im Frühling blühen die Äpfel und Birnen im Garten meiner Großmutter, und die Kinder spielen '
    'bis zum Abend zwischen den Bäumen und Sträuchern.',
    'Größere Änderungen am Gesetz über die öffentlichen Gewässer wurden im März beschlossen und '
    'treten nach der Veröffentlichung im Amtsblatt in Kraft.',
]
FRENCH = [
    'À la fin de l\'été, les élèves retournent à l\'école où ils retrouvent leurs camarades et '
    'leurs professeurs après de longues vacances au bord de la mer.',
    'Le garçon a reçu une lettre de sa sœur aînée, qui habite près du château et qui lui raconte '
    'sa vie à la campagne, ses promenades et ses rêves.',
    'Où est la boulangerie ? demanda la touriste âgée, et le policier lui répondit qu\'elle se '
    'trouvait derrière l\'église, à côté du marché couvert.',
    'Les Français préfèrent souvent le café noir le matin, accompagné d\'une tartine beurrée ou '
    'd\'un croissant encore chaud de la boulangerie voisine.',
]
SPANISH = [
    'El niño pequeño corría por el jardín mientras su abuela preparaba la comida en la cocina, '
    'cantando una canción que había aprendido en su juventud.',
    '¿Dónde está la estación de autobuses? preguntó el señor, y la mujer le explicó que debía '
    'caminar hasta la plaza y girar a la derecha después del café.',
    'Mañana por la mañana iremos a la montaña para ver el amanecer; según el pronóstico, el '
    'tiempo será excelente y no habrá ningún riesgo de lluvia.',
    '¡Qué alegría verte después de tantos años! exclamó María, y los dos amigos se abrazaron '
    'en medio de la multitud que llenaba la avenida.',
]
# The Korean page the Asian mode's program case reads (tuned on) and a
# second one with another text in another face (never tuned on).
KOREAN = ['한국어 문서를 인식하는 시험입니다.', '오늘은 날씨가 좋아서 공원에 갑니다.',
          '도서관에는 역사와 과학 책이 많습니다.']
KOREAN_UNTUNED = ['우리 회사는 새로운 제품을 다음 달에 출시할 예정입니다.',
                  '아이들은 학교가 끝나면 운동장에서 축구를 합니다.',
                  '어머니께서 만드신 김치찌개는 언제나 맛있습니다.',
                  '이 책은 세 번째 장부터 읽어도 이해할 수 있습니다.']
SIMPLIFIED = ['文字识别系统可以读取多种语言的印刷文字。', '今天天气很好，我们一起去公园散步吧。',
              '图书馆里有很多关于历史和科学的书。']
TRADITIONAL = ['這是一份用來測試繁體中文辨識的文件。', '我們明天早上要去車站買兩張火車票。',
               '圖書館裡有很多關於歷史與藝術的書。']


class Page(NamedTuple):
    name: str
    paragraphs: list
    render: list      # renderer arguments
    mode: str         # cer.py mode
    probe_lang: str   # probe_page --lang
    tess_lang: str    # tesseract -l


def pages() -> list:
    result = []
    for language, paragraphs, code, data in (('german', GERMAN, '1002', 'deu'), ('french', FRENCH, '1003', 'fra'),
                                             ('spanish', SPANISH, '1004', 'spa')):
        for size in ('a5', 'a4'):
            result.append(Page(f'{language}_{size}', paragraphs,
                               ['--kind', 'english', '--page', size, '--dpi', '300', '--size', '11'],
                               'latin', code, data))
    asian = ['--kind', 'horizontal', '--page', 'a5', '--dpi', '300', '--size', '12']
    result += [
        Page('simplified', SIMPLIFIED, asian + ['--font', 'noto-serif-sc'], 'cjk', '2001', 'chi_sim'),
        Page('traditional', TRADITIONAL, asian + ['--font', 'noto-serif-tc'], 'cjk', '2002', 'chi_tra'),
        Page('korean', KOREAN, asian + ['--font', 'noto-serif-kr'], 'cjk', '2003', 'kor'),
        Page('korean_untuned', KOREAN_UNTUNED, asian + ['--font', 'noto-sans-kr'], 'cjk', '2003', 'kor'),
    ]
    return result


def render(page: Page, work: str):
    """The page rendered into work: NAME.tif, its text NAME.txt."""
    source = os.path.join(work, page.name + '.input')
    with open(source, 'w', encoding='utf-8') as out:
        out.write('\n'.join(page.paragraphs) + '\n')
    subprocess.run(['/usr/bin/python3', RENDERER, '--text', source, '--out', work, '--name', page.name]
                   + page.render, check=True, stdout=subprocess.DEVNULL)


def cer(shared: str, mode: str, truth: str, hypothesis: str) -> float:
    tool = os.path.join(shared, 'tools', 'cer.py')
    fields = subprocess.run(['/usr/bin/python3', tool, mode, truth, hypothesis], check=True,
                            capture_output=True, text=True).stdout.split()
    return float(fields[3])


def main(argv: list) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('bin', help='folder of probe_page and the libraries')
    parser.add_argument('--shared', default=os.path.join(HERE, '..', '..', '..', 'shared'))
    parser.add_argument('--only', default='', help='only pages whose name contains this')
    parser.add_argument('--keep', help='keep the renders and outputs in this folder')
    args = parser.parse_args(argv)

    env = dict(os.environ, OMP_THREAD_LIMIT='1', QT_QPA_PLATFORM='offscreen')
    work = args.keep or tempfile.mkdtemp(prefix='language_pages.')
    os.makedirs(work, exist_ok=True)
    header = f'{"page":16} {"ours CER":>9} {"tess CER":>9} {"difference":>11} {"tess --psm 6":>13}'
    print(header)
    print('-' * len(header))
    for page in (p for p in pages() if args.only in p.name):
        at = lambda suffix: os.path.join(work, page.name + suffix)
        render(page, work)
        with open(at('.ours.txt'), 'wb') as out:
            subprocess.run([os.path.join(args.bin, 'probe_page'), '--lang', page.probe_lang, at('.tif')], stdout=out,
                           stderr=subprocess.DEVNULL, env=env, check=False)
        # The command as it comes, and as one block of text: on a page of a
        # few short lines its own page layout may find no text at all.
        for suffix, options in (('.tess.txt', []), ('.block.txt', ['--psm', '6'])):
            with open(at(suffix), 'wb') as out:
                subprocess.run(['tesseract', at('.tif'), 'stdout', '-l', page.tess_lang] + options, stdout=out,
                               stderr=subprocess.DEVNULL, env=env, check=False)
        ours, theirs, block = (100 * cer(args.shared, page.mode, at('.txt'), at(kind))
                               for kind in ('.ours.txt', '.tess.txt', '.block.txt'))
        print(f'{page.name:16} {ours:8.2f}% {theirs:8.2f}% {ours - theirs:+10.2f} {block:12.2f}%', flush=True)
    if not args.keep:
        subprocess.run(['rm', '-rf', work])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
