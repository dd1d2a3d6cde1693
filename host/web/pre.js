// Runs inside emscripten's glue, before it: prints go nowhere (the module answers through its
// calls), and the module is instantiated from the bytes inlined in the script itself, so that
// the glue never fetches its data: address (a page's Content-Security-Policy allows no fetch).
Module['print'] = Module['print'] || function () {};
Module['printErr'] = Module['printErr'] || function () {};
Module['instantiateWasm'] = function (imports, receive) {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function (made) {
        receive(made.instance, made.module);
    }, function (error) {
        readyPromiseReject(error);
    });
    return {};
};
