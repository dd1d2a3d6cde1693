// A neighbour library with NEIGHBOUR_BYTES of initial-exec TLS: loading it with dlopen takes
// that much of the static TLS block's surplus, or fails when too little is left.
extern "C" {

alignas(NEIGHBOUR_ALIGN) thread_local unsigned char neighbour_block[NEIGHBOUR_BYTES]
    __attribute__((visibility("default"), tls_model("initial-exec"))) = {1};

// The calling thread's block, reached through the thread pointer (the initial-exec access that
// makes the library need static TLS).
__attribute__((visibility("default"))) unsigned char* NeighbourBlock() {
    return neighbour_block;
}
}
