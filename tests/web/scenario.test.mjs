// The page runner's reading of the scenario format agrees with the C++ one
// (tests/scenarios/scenario_test.cpp holds the same rows): steps read as
// written, errors name their line, and a step written back reads as itself
// in the very text the C++ runners' traces use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse, format, quote, CTRL, SHIFT, ALT } from './lib/scenario.mjs';

const scenarios = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../scenarios');

function only(line) {
  const parsed = parse(`title\n  ${line}\n`, 't.scn');
  assert.deepEqual(parsed.errors, [], line);
  assert.equal(parsed.scenarios.length, 1, line);
  assert.equal(parsed.scenarios[0].steps.length, 1, line);
  return parsed.scenarios[0].steps[0];
}

test('each step reads as written', () => {
  assert.equal(only('type 1a +.B-2').text, '1a +.B-2');
  assert.equal(only('type "费１\\u{E9}"').text, '费１é');
  const strokes = [
    ['key Enter', 'key', 'Enter', 0, true, 0],
    ['key Shift+Tab', 'key', 'Tab', SHIFT, true, 0],
    ['key Ctrl+Shift+Enter', 'key', 'Enter', CTRL | SHIFT, true, 0],
    ['key Alt+Shift+Minus', 'key', 'Minus', ALT | SHIFT, true, 0],
    ['key KP_5 numlock on', 'key', 'KP_5', 0, true, 0],
    ['key KP_2 numlock off', 'key', 'KP_2', 0, false, 0],
    ['down Space', 'down', 'Space', 0, true, 0],
    ['down Space 600ms', 'down', 'Space', 0, true, 4],
    ['down KP_2 numlock off', 'down', 'KP_2', 0, false, 0],
    ['up Space', 'up', 'Space', 0, true, 0],
    ['hold Space 400ms', 'hold', 'Space', 0, true, 0],
    ['hold Enter 600ms', 'hold', 'Enter', 0, true, 4],
    ['hold 7 2s', 'hold', '7', 0, true, 46],
  ];
  for (const [line, kind, key, modifiers, numlock, repeats] of strokes) {
    const s = only(line);
    assert.deepEqual([s.kind, s.stroke, s.repeats], [kind, { key, modifiers, numlock }, repeats], line);
  }
  assert.deepEqual(only('click 编辑框1 strip above'), { ...only('click 编辑框1 strip above'), control: '编辑框1', strip: 'upper' });
  assert.equal(only('click 编辑框2 strip below').strip, 'lower');
  assert.equal(only('double-click 编辑框3').kind, 'doubleClick');
  assert.equal(only('press 清除按钮').control, '清除按钮');
  assert.equal(only('close alt-f4').route, 'alt-f4');
  assert.equal(only('paste "12\\0 34" "x"*3 "\\"\\\\\\t"').text, '12\0 34xxx"\\\t');
  assert.deepEqual(only('expect 编辑框1 "100" 编辑框4 ""').texts, [['编辑框1', '100'], ['编辑框4', '']]);
  assert.equal(only('expect focus 计算按钮').focus, '计算按钮');
  assert.equal(only('expect focus none').focus, null);
  assert.equal(only('expect caret 编辑框3 2').number, 2);
  assert.equal(only('expect exit -1').number, -1);
});

test('a broken step names its line and drops its scenario', () => {
  const rows = [
    ['jump 3', 'unknown step jump'],
    ['key Hyper+A', 'unknown modifier Hyper'],
    ['key Return', 'unknown key Return'],
    ['key KP_5 numlock maybe', 'numlock is on or off'],
    ['key Enter twice', 'only `numlock on|off`'],
    ['click 编辑框9', 'unknown control 编辑框9'],
    ['click 计算按钮 strip above', 'only a field has a strip'],
    ['click 编辑框1 strip left', 'above or below'],
    ['down Space soon', 'a duration'],
    ['hold Space long', 'a duration'],
    ['paste 12', 'a quoted text is wanted'],
    ['paste "12', 'not closed'],
    ['paste "a\\q"', 'unknown escape \\q'],
    ['paste "a\\u{110000}"', 'hex digits'],
    ['paste "a"*0', '*N wants a count'],
    ['paste "a"b', 'runs into'],
    ['close window', 'close by esc'],
    ['expect 编辑框1 100', 'a quoted text is wanted'],
    ['expect 计算按钮 "1"', 'only a field has a text'],
    ['expect caret 编辑框1', 'expect caret FIELD POSITION'],
    ['expect exit zero', 'expect exit CODE'],
    ['release now', 'more than the step takes'],
  ];
  for (const [line, message] of rows) {
    const parsed = parse(`first\n  type 1\n\nsecond\n  ${line}\n`, 'dir/x.scn');
    assert.equal(parsed.errors.length, 1, line);
    assert.equal(parsed.errors[0].line, 5, line);
    assert.ok(parsed.errors[0].message.includes(message), `${line} → ${parsed.errors[0].message}`);
    assert.deepEqual(parsed.scenarios.map((s) => s.title), ['first'], line);
  }
  assert.equal(parse('  key Enter\n', 'y.scn').errors[0].message, 'a step before the first title line');
  const crlf = parse('# a comment\r\nFull pass\r\n  type 100\r\n  # among the steps\n\n  key Enter\nNext one\n  expect exit 0', 'f.scn');
  assert.deepEqual(crlf.scenarios.map((s) => [s.title, s.steps.length]), [['Full pass', 2], ['Next one', 1]]);
});

test('what the runner writes reads back as the same step, in the C++ runners\' words', () => {
  const lines = [
    'type "1a +.B-2"', 'type "费\\u{0}１\\u{7F}"', 'key Ctrl+Shift+Alt+KP_Enter', 'key KP_2 numlock off',
    'down Space', 'hold Enter 1200ms', 'hold KP_3 700ms numlock off', 'click 编辑框2 strip below',
    'down Space 900ms', 'down KP_1 numlock off', 'clipboard "\\0"', 'double-click 编辑框4',
    'press 计算按钮', 'release', 'paste "100" "x"*40000 "y\\"\\\\\\n"', 'close button',
    'expect 编辑框1 "" 编辑框3 "0"*9', 'expect focus none', 'expect caret 编辑框3 3', 'expect exit 0',
  ];
  for (const line of lines) {
    const first = only(line);
    const written = format(first);
    const again = only(written);
    assert.equal(format(again), written, line);
    assert.deepEqual({ ...again, line: 0 }, { ...first, line: 0 }, line);
  }
  // The canonical forms the C++ Format gives.
  assert.equal(format(only('type 100')), 'type "100"');
  assert.equal(format(only('down Space 1s')), 'down Space 1000ms');
  assert.equal(format(only('key Alt+Shift+Minus')), 'key Shift+Alt+Minus');
  assert.equal(format(only('key KP_2 numlock on')), 'key KP_2');
  assert.equal(format(only('expect 编辑框4 "0.8333333333333"')), 'expect 编辑框4 "0.8" "3"*12');
  assert.equal(quote(`ab${'0'.repeat(10)}c`), '"ab" "0"*10 "c"');
  assert.equal(quote('1\u00002'), '"1\\02"');
  assert.equal(quote('\u{1F600}\u0085'), '"\u{1F600}\\u{85}"');
});

test('every scenario file of the project parses without an error', () => {
  const files = readdirSync(scenarios).filter((f) => f.endsWith('.scn'));
  assert.ok(files.length > 0);
  for (const file of files) {
    const parsed = parse(readFileSync(path.join(scenarios, file), 'utf8'), file);
    assert.deepEqual(parsed.errors, [], file);
    assert.ok(parsed.scenarios.length > 0, file);
    for (const s of parsed.scenarios) for (const step of s.steps) assert.deepEqual({ ...only(format(step)), line: 0 }, { ...step, line: 0 }, `${file}:${step.line}`);
  }
});
