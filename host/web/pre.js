// Runs inside emscripten's glue, before it: prints go nowhere (the module answers through its
// calls), and the module is instantiated from the bytes packed into the script itself
// (pack_module.py writes them in place of the marker below, gzipped and in base64), so that the
// glue never fetches anything (a page's Content-Security-Policy allows no fetch). A browser that
// cannot unpack or run the module rejects the module's promise, which the page says.
Module['print'] = Module['print'] || function () {};
Module['printErr'] = Module['printErr'] || function () {};
Module['instantiateWasm'] = function (imports, receive) {
    new Promise(function (resolve) {
        var text = atob('@PACKED_MODULE@');
        var packed = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
        var unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
        resolve(new Response(unpacked).arrayBuffer());
    }).then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
    }).then(function (made) {
        receive(made.instance, made.module);
    }, function (error) {
        readyPromiseReject(error);
    });
    return {};
};
