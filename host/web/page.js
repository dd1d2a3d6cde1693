// The page's host: shows serve's answer for the address in the fragment ("#/roll?kind=monster&
// seed=7"), rolled by the module in this page. Links and forms of serve's pages lead to new
// fragments; downloads become files; a rules file from the user's disk is checked by the module
// and rolls every later answer. A long run rolls in slices between the page's frames, with its
// progress and a Stop button shown. Nothing is kept outside the address.
(function () {
    'use strict';
    var module = null;
    var shown = null;        // the target whose answer is on the page
    var running = null;      // the run under way: its address, and the rolls of its next slice
    var kUnderWay = -1;      // varns_begin's status while the run has more to roll
    var kOutOfMemory = 507;  // its status where the module's memory ran out
    var kSliceMs = 20;       // a slice's aim: short enough to leave the page live between slices
    var kFirstRolls = 1000;  // the first slice's rolls, rolled at once: a page of cards whole
    var decoder = new TextDecoder('utf-8');
    var encoder = new TextEncoder();

    function byId(id) { return document.getElementById(id); }

    function say(where, text) {
        var element = byId(where);
        element.textContent = text;
        element.hidden = text === '';
    }

    // A message in place of the page: the module failing, after which it cannot roll.
    function fail(text) {
        stopRun();
        var page = byId('page');
        page.textContent = '';
        var p = document.createElement('p');
        p.className = 'message';
        p.id = 'failure';
        p.setAttribute('role', 'alert');
        p.textContent = text;
        page.appendChild(p);
    }

    function count(n) { return n.toLocaleString('en-US'); }

    function newSeed() {
        var value = new Uint32Array(1);
        crypto.getRandomValues(value);
        return value[0];
    }

    // `use` called with `text` in the module's memory; `none` where the memory has no room.
    function withString(text, use, none) {
        var bytes = encoder.encode(text + '\0');
        var at = module._malloc(bytes.length);
        if (at === 0) return none;
        module.HEAPU8.set(bytes, at);
        try { return use(at, bytes.length - 1); } finally { module._free(at); }
    }

    // The answer that the module holds, with `status`.
    function reply(status) {
        var body = module.HEAPU8.slice(module._varns_body(),
                                       module._varns_body() + module._varns_body_size());
        return {
            status: status,
            body: body,
            type: module.UTF8ToString(module._varns_content_type()),
            location: module.UTF8ToString(module._varns_location()),
            disposition: module.UTF8ToString(module._varns_disposition())
        };
    }

    // Serve's page in this one: its styles and body, the title.
    function render(html) {
        var made = new DOMParser().parseFromString(html, 'text/html');
        document.title = made.title;
        var styles = document.querySelectorAll('style.served');
        for (var i = 0; i < styles.length; ++i) styles[i].remove();
        made.querySelectorAll('head style').forEach(function (style) {
            var copy = document.createElement('style');
            copy.className = 'served';
            copy.textContent = style.textContent;
            document.head.insertBefore(copy, byId('page-style'));
        });
        var page = byId('page');
        page.textContent = '';
        Array.prototype.slice.call(made.body.childNodes).forEach(function (node) {
            page.appendChild(document.importNode(node, true));
        });
        page.className = made.body.className;
    }

    function download(reply) {
        var name = /filename="([^"]*)"/.exec(reply.disposition);
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([reply.body], {type: reply.type}));
        link.download = name ? name[1] : 'varns-roll.txt';
        link.id = 'download';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    }

    // Shows `target`'s answer; `keep` leaves the address as it is (the answer is for it). A
    // part of the page that the target names after its own '#' (a card) is scrolled to. A run
    // under way is dropped first; a long one rolls on in slices (roll).
    function show(address, keep) {
        stopRun();
        say('run-message', '');
        var hash = address.indexOf('#');
        var target = hash < 0 ? address : address.slice(0, hash);
        var status;
        try {
            status = withString(target, function (at) {
                return module._varns_begin(at, newSeed());
            }, kOutOfMemory);
        } catch (error) {
            return failed(error);
        }
        var run = {address: address, target: target, keep: keep, rolls: kFirstRolls};
        if (status !== kUnderWay) return arrive(reply(status), run);
        shown = target;
        if (!keep && '#' + target !== location.hash) history.pushState(null, '', '#' + target);
        running = run;
        roll();
    }

    function failed(error) {
        fail('The roller stopped: ' + (error && error.message ? error.message : error) +
             '. Reload the page to start again.');
    }

    // One slice of the run under way, then the next after the page has had its turn; its
    // rolls follow the time the last slice took. The run ends when it has no more to roll.
    function roll() {
        var run = running;
        var began = performance.now();
        var more;
        try {
            more = module._varns_step(run.rolls) === 1;
        } catch (error) {
            return failed(error);
        }
        var spent = performance.now() - began;
        if (spent < kSliceMs / 2) run.rolls = Math.min(run.rolls * 2, 1 << 24);
        else if (spent > kSliceMs * 2) run.rolls = Math.max(1, Math.floor(run.rolls / 2));
        if (!more) return endRun(false);
        showProgress(module._varns_done(), module._varns_total());
        run.timer = setTimeout(roll, 0);
    }

    function showProgress(done, total) {
        byId('run').hidden = false;
        var bar = byId('run-progress');
        bar.max = total;
        bar.value = done;
        byId('run-count').textContent = count(done) + ' of ' + count(total) + ' characters';
    }

    // Ends the run under way, whole or stopped, and shows its answer; a stopped run's says so.
    function endRun(stopped) {
        var run = running;
        running = null;
        clearTimeout(run.timer);
        byId('run').hidden = true;
        var done = module._varns_done(), total = module._varns_total();
        var status;
        try {
            status = module._varns_end();
        } catch (error) {
            return failed(error);
        }
        arrive(reply(status), run);
        if (stopped && status === 200) {
            say('run-message', 'Stopped after ' + count(done) + ' of ' + count(total) +
                ' characters: what the page shows is of those ' + count(done) + ' alone.');
        }
    }

    // Drops the run under way, if any (another answer is wanted).
    function stopRun() {
        if (running === null) return;
        clearTimeout(running.timer);
        running = null;
        byId('run').hidden = true;
    }

    // Shows a whole answer for `run`'s target.
    function arrive(answer, run) {
        if (answer.status === kOutOfMemory) {
            // The module is sound (it said it ran out): the page stays, with the message.
            if (!byId('page').querySelector('form') && run.target !== '/') show('/', true);
            shown = null;
            say('run-message', 'Out of memory: this roll needs more memory than the page ' +
                'has. Roll fewer characters at a time, or choose a smaller rules file.');
            return;
        }
        if (answer.status === 303) return show(answer.location, false);
        if (answer.disposition !== '') return download(answer);
        shown = run.target;
        if (!run.keep && '#' + run.target !== location.hash)
            history.pushState(null, '', '#' + run.target);
        render(decoder.decode(answer.body));
        var hash = run.address.indexOf('#');
        var part = hash < 0 ? null : byId(run.address.slice(hash + 1));
        if (part) part.scrollIntoView();
    }

    function fromAddress() {
        var target = location.hash.slice(1) || '/';
        if (target.charAt(0) !== '/') target = '/' + target;
        if (target !== shown) show(target, true);
    }

    // A link or a form of serve's pages: its address within this page.
    function own(href) {
        return typeof href === 'string' && href.charAt(0) === '/' && href.charAt(1) !== '/';
    }

    document.addEventListener('click', function (event) {
        var link = event.target.closest ? event.target.closest('a[href]') : null;
        if (!link || !own(link.getAttribute('href'))) return;
        event.preventDefault();
        show(link.getAttribute('href'), false);
    });

    document.addEventListener('submit', function (event) {
        var form = event.target;
        var action = form.getAttribute('action') || '/';
        if (!own(action)) return;
        event.preventDefault();
        var query = new URLSearchParams(new FormData(form, event.submitter)).toString();
        show(action + (query ? '?' + query : ''), false);
    });

    byId('rules-file').addEventListener('change', function () {
        var file = this.files[0];
        if (!file) return;
        file.arrayBuffer().then(function (buffer) {
            // The file keeps its own name (its messages name it), in the module's own folder
            // for rules files, where it stays while it is in use.
            var name = file.name.replace(/[\/\\\0]/g, '_');
            if (name === '' || name === '.' || name === '..') name = 'rules.toml';
            stopRun();
            try {
                module.FS.writeFile(name, new Uint8Array(buffer));
                var used = withString(name, function (at) {
                    return module._varns_use_rules(at);
                }, null);
            } catch (error) {
                return failed(error);
            }
            say('rules-message', used === null ? name + ': out of memory; the page rolls with ' +
                'the rules it had' : module.UTF8ToString(module._varns_messages()).trim());
            shown = null;
            fromAddress();
        });
    });

    byId('run-stop').addEventListener('click', function () {
        if (running !== null) endRun(true);
    });

    window.addEventListener('popstate', fromAddress);
    window.addEventListener('hashchange', fromAddress);

    VarnsModule().then(function (made) {
        module = made;
        module.FS.mkdir('/rules');
        module.FS.chdir('/rules');
        fromAddress();
    }, function (error) {
        fail('The roller did not start: ' + error);
    });
}());
