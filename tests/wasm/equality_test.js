// The module rolls what the native varns-roll rolls, byte for byte: seed 7 and then seed 8 in
// one instance (the plug-in's and Common's states both reseeded between runs), 10,000
// characters of each kind over seeds 1 to 100, picks, --class, --index, the formats, and serve's
// answers (pages and downloads) against the native command lines they stand for.
//   node equality_test.js MODULE NATIVE_VARNS_ROLL
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {load} = require('./module_roll.js');

const [modulePath, native] = process.argv.slice(2);
const failures = [];

function nativeRoll(args) {
    try {
        return {status: 0, output: execFileSync(native, args, {maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe']})};
    } catch (error) {
        return {status: error.status, output: error.stdout, messages: error.stderr.toString()};
    }
}

function same(what, mine, theirs) {
    if (mine.status !== theirs.status || !mine.output.equals(theirs.output)) {
        failures.push(`${what}: module status ${mine.status}, ${mine.output.length} bytes ` +
                      `(${mine.messages.trim()}); native status ${theirs.status}, ` +
                      `${theirs.output.length} bytes`);
    }
}

function compare(roller, args) {
    same(args.join(' '), roller.roll(args), nativeRoll(args));
}

// Runs rolled a slice at a time, as the page rolls them: the same bytes as the native run,
// whole; and stopped, those of the native run of the characters written so far.
function sliced(roller) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varns-sliced-'));
    const rulesName = 'cinderwake.toml';
    const rules = fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'rules', rulesName));
    fs.writeFileSync(path.join(folder, rulesName), rules);
    const inFolder = (args) => {
        try {
            return {status: 0, output: execFileSync(native, args, {cwd: folder, maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe']})};
        } catch (error) {
            return {status: error.status, output: error.stdout, messages: error.stderr.toString()};
        }
    };
    const checked = roller.useRules(rulesName, rules);
    if (checked.ok !== 1) failures.push(`${rulesName} did not check in the module: ${checked.messages}`);
    const withRules = ['--rules', rulesName];
    // 20,000 characters in slices of 997 rolls, whole: kinds, formats, the summary, a class
    // (rolls past other classes count), picks, an index far into the stream.
    const whole = [
        ['monster', '--seed', '31', '-n', '20000', '--json', ...withRules],
        ['human', '--seed', '32', '-n', '20000', '--format', 'csv', ...withRules],
        ['predator', '--seed', '33', '-n', '20000', '--format', 'markdown', ...withRules],
        ['monster', '--seed', '34', '-n', '20000', '--stats', '--format', 'html', ...withRules],
        ['human', '--seed', '35', '-n', '20000', '--stats', '--json', ...withRules],
        ['monster', '--seed', '36', '-n', '3000', '--class', 'Cinder Sorcerer', '--format', 'html', ...withRules],
        ['monster', '--seed', '37', '-n', '5000', '--keep', 'monster:37:2 human:5:3000 predator:6:2500', '--json', ...withRules],
        ['predator', '--seed', '38', '--index', '20000', '--json', ...withRules],
    ];
    let characters = 0;
    for (const args of whole) {
        const mine = roller.rollSliced(args, 997);
        if (mine.progress.length < 2) failures.push(`${args.join(' ')}: rolled in ${mine.progress.length} slices`);
        // Picks far into their streams are rolled in slices too, their rolls counted first.
        if (args.includes('--keep') && String(mine.progress[0]) !== '997,5502')
            failures.push(`the picks' first slice: progress ${mine.progress[0]}`);
        same(`sliced ${args.join(' ')}`, mine, inFolder(args));
        characters += Number(args[args.indexOf(args.includes('--index') ? '--index' : '-n') + 1]);
    }
    // Stopped after 7 slices of 500: 3,500 characters, the summary of those.
    for (const format of ['json', 'html', 'csv']) {
        const args = ['monster', '--seed', '39', '-n', '100000', '--stats', '--format', format, ...withRules];
        const mine = roller.rollSliced(args, 500, 7);
        const last = mine.progress[mine.progress.length - 1];
        if (last[0] !== 3500 || last[1] !== 100000) failures.push(`stopped: progress ${last}`);
        same(`stopped ${args.join(' ')}`, mine, inFolder(args.map((a) => (a === '100000' ? '3500' : a))));
    }
    // A run left under way is dropped when another begins: the next rolls from its own start.
    roller.rollSliced(['human', '--seed', '40', '-n', '5000', '--json', ...withRules], 100, 3, false);
    const after = ['human', '--seed', '40', '-n', '20', '--json', ...withRules];
    same('after a run left under way', roller.rollSliced(after, 7), inFolder(after));
    if (roller.useRules('', new Uint8Array()).ok !== 1) failures.push('the built-in rules did not come back');
    fs.rmSync(folder, {recursive: true});
    console.log(`sliced: ${characters} characters in slices equal the native build`);
}

async function main() {
    const roller = await load(modulePath);
    const kinds = ['human', 'predator', 'monster'];
    // One instance: seed 7, then seed 8, then seed 7 again.
    for (const kind of kinds) {
        for (const seed of ['7', '8', '7']) compare(roller, [kind, '--seed', seed, '-n', '50', '--json']);
    }
    // 10,000 characters of each kind: seeds 1 to 100, 100 each.
    let characters = 0;
    for (const kind of kinds) {
        for (let seed = 1; seed <= 100; ++seed) {
            compare(roller, [kind, '--seed', String(seed), '-n', '100', '--json']);
            characters += 100;
        }
    }
    // The run's own paths: picks before a run, a class, one index, the other formats.
    const lines = [
        ['pick', 'monster:7:3', 'human:8:1', 'predator:9:2:1:2', '--json'],
        ['monster', '--seed', '7', '-n', '4', '--keep', 'monster:7:2,monster:5:1', '--json'],
        ['monster', '--seed', '11', '-n', '3', '--class', 'Mystic', '--json'],
        ['monster', '--seed', '12', '--index', '40', '--json'],
        ['human', '--seed', '13', '-n', '5', '--format', 'csv'],
        ['predator', '--seed', '14', '-n', '5', '--format', 'markdown'],
        ['monster', '--seed', '15', '-n', '5', '--format', 'html'],
        ['monster', '--seed', '16', '-n', '2000', '--stats', '--json'],
        ['monster', '--seed', '17', '--class', 'no such class'],
        // One table: Common's, through its operation, and a detail table.
        ['table', 'weakness', '--seed', '18', '-n', '20'],
        ['table', 'spells_3', '--seed', '19', '--index', '7', '--format', 'json'],
        ['table', 'monster_lair', '--seed', '20', '-n', '5', '--format', 'csv'],
    ];
    for (const args of lines) compare(roller, args);
    // Serve's answers: a download is the command line it stands for, a page is that line with
    // --serve-page (the address).
    const downloads = [
        ['/roll?kind=monster&seed=7&n=3&format=json', ['monster', '--seed', '7', '-n', '3', '--json']],
        ['/roll?kind=human&seed=21&n=6&format=csv', ['human', '--seed', '21', '-n', '6', '--format', 'csv']],
        ['/table?name=psionics_2&n=4&seed=22&format=markdown',
         ['table', 'psionics_2', '-n', '4', '--seed', '22', '--format', 'markdown']],
    ];
    for (const [target, args] of downloads) {
        const reply = roller.answer(target, 1);
        same(target, {status: reply.status === 200 ? 0 : reply.status, output: reply.body, messages: ''},
             nativeRoll(args));
    }
    const page = '/roll?kind=monster&seed=7&n=3';
    const reply = roller.answer(page, 1);
    same(page, {status: reply.status === 200 ? 0 : reply.status, output: reply.body, messages: ''},
         nativeRoll(['monster', '--seed', '7', '-n', '3', '--format', 'html', '--serve-page', page]));
    const redirect = roller.answer('/roll?kind=human&n=2', 99);
    if (redirect.status !== 303 || !redirect.location.includes('seed=99'))
        failures.push(`a roll without a seed: status ${redirect.status}, to ${redirect.location}`);
    sliced(roller);
    for (const failure of failures) console.log('FAILED:', failure);
    if (failures.length === 0)
        console.log(`passed: the module rolls as the native build (${characters} characters over seeds 1 to 100)`);
    process.exit(failures.length === 0 ? 0 : 1);
}

main();
