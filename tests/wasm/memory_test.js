// Running out of the module's memory, in the test module whose largest memory is small: a
// rules file within the native limit that needs more than the module has is refused with a
// message and the rules in use stay; a roll that runs out says so, whole or in slices, and
// never throws out of the module; afterwards the module rolls what the native build rolls.
//   node memory_test.js SMALL_MODULE NATIVE_VARNS_ROLL
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {load} = require('./module_roll.js');

const [modulePath, native] = process.argv.slice(2);
const failures = [];
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varns-memory-'));

function nativeRoll(args) {
    return execFileSync(native, args, {cwd: folder, maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe']});
}

function same(what, mine, args) {
    const theirs = nativeRoll(args);
    if (mine.status !== 0 || !mine.output.equals(theirs))
        failures.push(`${what}: status ${mine.status} (${mine.messages.trim()}), not native`);
}

// Takes the module's free memory from outside, but for about `spare` bytes; gives it back.
function crowd(module, spare) {
    const blocks = [];  // [address, size], the smallest last
    for (let size = 1 << 20; size >= 64; size >>= 1) {
        for (let at; (at = module._malloc(size)) !== 0;) blocks.push([at, size]);
    }
    let given = 0;
    while (given < spare && blocks.length > 0) {
        const [at, size] = blocks.pop();
        module._free(at);
        given += size;
    }
    return () => blocks.forEach(([at]) => module._free(at));
}

async function main() {
    const roller = await load(modulePath);
    const rulesName = 'cinderwake.toml';
    const rules = fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'rules', rulesName));
    fs.writeFileSync(path.join(folder, rulesName), rules);
    if (roller.useRules(rulesName, rules).ok !== 1) failures.push(`${rulesName} did not check`);
    const withRules = ['--rules', rulesName];
    const cards = ['monster', '--seed', '7', '-n', '100', '--format', 'html', ...withRules];

    // A rules file of 1 MB (the limit) whose values need more memory than the module has.
    const dense = Buffer.from('x = [' + '1,'.repeat(510000) + ']\n');
    const refused = roller.useRules('dense.toml', dense);
    if (refused.ok !== 0 || !refused.messages.includes('out of memory'))
        failures.push(`a rules file that does not fit: ${refused.ok}, ${refused.messages.trim()}`);
    same('after a rules file that did not fit', roller.roll(cards), cards);

    // Rolls with the memory nearly all taken: each says it ran out or is whole, and one ran out.
    let ranOut = 0;
    for (const spare of [1 << 10, 4 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20]) {
        const giveBack = crowd(roller.module, spare);
        const rolls = {
            whole: roller.roll(cards),
            sliced: roller.rollSliced(cards, 7),
            served: roller.answer('/roll?kind=human&seed=9&n=100', 1),
        };
        giveBack();
        for (const [how, got] of Object.entries(rolls)) {
            // An address's answer says it on its page (500), or has no room for a page (507).
            const said = how === 'served' ? got.body.toString() : got.messages;
            const whole = how === 'served' ? got.status === 200 : got.status === 0;
            if (said.includes('out of memory') || (how === 'served' && got.status === 507)) {
                ++ranOut;
                if (whole) failures.push(`${how} with ${spare} bytes: out of memory, said as done`);
            } else if (!whole) {
                failures.push(`${how} with ${spare} bytes: status ${got.status}, ${said.slice(0, 200)}`);
            }
        }
    }
    if (ranOut === 0) failures.push('no roll ran out of memory');
    // The module is sound afterwards: its rules, its seeds, its runs.
    same('after running out', roller.roll(cards), cards);
    same('in slices after running out', roller.rollSliced(cards, 13), cards);

    fs.rmSync(folder, {recursive: true});
    for (const failure of failures) console.log('FAILED:', failure);
    if (failures.length === 0)
        console.log(`passed: ${ranOut} rolls ran out of memory and said so; the module rolls on as the native build`);
    process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
    console.log('FAILED: the module threw', error);
    process.exit(1);
});
