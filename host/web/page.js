// The page's host: shows serve's answer for the address in the fragment ("#/roll?kind=monster&
// seed=7"), rolled by the module in this page. Links and forms of serve's pages lead to new
// fragments; downloads become files; a rules file from the user's disk is checked by the module
// and rolls every later answer. Nothing is kept outside the address.
(function () {
    'use strict';
    var module = null;
    var shown = null;  // the target whose answer is on the page
    var decoder = new TextDecoder('utf-8');
    var encoder = new TextEncoder();

    function byId(id) { return document.getElementById(id); }

    function say(where, text) {
        var element = byId(where);
        element.textContent = text;
        element.hidden = text === '';
    }

    // A message in place of the page: out of memory, or the module failing.
    function fail(text) {
        var page = byId('page');
        page.textContent = '';
        var p = document.createElement('p');
        p.className = 'message';
        p.id = 'failure';
        p.setAttribute('role', 'alert');
        p.textContent = text;
        page.appendChild(p);
    }

    function newSeed() {
        var value = new Uint32Array(1);
        crypto.getRandomValues(value);
        return value[0];
    }

    function withString(text, use) {
        var bytes = encoder.encode(text + '\0');
        var at = module._malloc(bytes.length);
        if (at === 0) throw new Error('out of memory');
        module.HEAPU8.set(bytes, at);
        try { return use(at, bytes.length - 1); } finally { module._free(at); }
    }

    function answer(target) {
        var status = withString(target, function (at) {
            return module._varns_answer(at, newSeed());
        });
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
    // part of the page that the target names after its own '#' (a card) is scrolled to.
    function show(address, keep) {
        var hash = address.indexOf('#');
        var target = hash < 0 ? address : address.slice(0, hash);
        var reply;
        try {
            reply = answer(target);
        } catch (error) {
            fail('The roller stopped: ' + (error && error.message ? error.message : error) +
                 '. Reload the page to start again.');
            return;
        }
        if (reply.status === 507) return fail('Out of memory: roll fewer characters at a time.');
        if (reply.status === 303) return show(reply.location, false);
        if (reply.disposition !== '') return download(reply);
        shown = target;
        if (!keep && '#' + target !== location.hash) history.pushState(null, '', '#' + target);
        render(decoder.decode(reply.body));
        var part = hash < 0 ? null : byId(address.slice(hash + 1));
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
            module.FS.writeFile(name, new Uint8Array(buffer));
            var ok = withString(name, function (at) { return module._varns_use_rules(at); });
            say('rules-message', module.UTF8ToString(module._varns_messages()).trim());
            shown = null;
            fromAddress();
        });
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
