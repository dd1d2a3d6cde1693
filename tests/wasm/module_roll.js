// The module's side of the WebAssembly tests: loads the page's module under node and rolls
// command lines and page addresses through its calls, as the page does.
'use strict';

// The module at `path`, ready, with roll(arguments) and answer(target, seed) bound to it.
async function load(path) {
    const module = await require(path)();
    const encoder = new TextEncoder();
    function withBytes(bytes, use) {
        const at = module._malloc(bytes.length + 1);
        if (at === 0) throw new Error('no memory for the call\'s text');
        module.HEAPU8.set(bytes, at);
        module.HEAPU8[at + bytes.length] = 0;
        try { return use(at, bytes.length); } finally { module._free(at); }
    }
    function body() {
        const at = module._varns_body();
        return Buffer.from(module.HEAPU8.slice(at, at + module._varns_body_size()));
    }
    return {
        module,
        // A varns-roll command line (without the program): status, output bytes, messages.
        roll(args) {
            const bytes = encoder.encode(args.map((a) => a + '\0').join(''));
            const status = withBytes(bytes, (at, size) => module._varns_roll(at, size));
            return {status, output: body(), messages: module.UTF8ToString(module._varns_messages())};
        },
        // The command line rolled in slices of `rolls` each (as the page rolls a long run),
        // ended after `stopAfter` slices where it still has more (left under way, not ended,
        // without `end`): status, output bytes, messages, the progress seen after each slice.
        rollSliced(args, rolls, stopAfter = Infinity, end = true) {
            const bytes = encoder.encode(args.map((a) => a + '\0').join(''));
            let status = withBytes(bytes, (at, size) => module._varns_begin_roll(at, size));
            const progress = [];
            if (status === -1) {
                while (progress.length < stopAfter && module._varns_step(rolls) === 1)
                    progress.push([module._varns_done(), module._varns_total()]);
                if (end) status = module._varns_end();
            }
            return {status, output: body(), messages: module.UTF8ToString(module._varns_messages()),
                    progress};
        },
        // Serve's answer to `target`: status, body bytes, location, disposition.
        answer(target, seed) {
            const status = withBytes(encoder.encode(target), (at) => module._varns_answer(at, seed));
            return {
                status, body: body(),
                location: module.UTF8ToString(module._varns_location()),
                disposition: module.UTF8ToString(module._varns_disposition()),
            };
        },
        // Rolls with the rules file `name` holding `bytes` from now on (the built-in rules for
        // an empty name): 1 when it checks, with the messages checking it gave.
        useRules(name, bytes) {
            if (name !== '') module.FS.writeFile(name, bytes);
            const ok = withBytes(encoder.encode(name), (at) => module._varns_use_rules(at));
            return {ok, messages: module.UTF8ToString(module._varns_messages())};
        },
    };
}

module.exports = {load};
