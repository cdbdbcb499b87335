// Saved explorer states: the decoder, and restoring what it accepts.

#include "fuzzinit.h"
#include "fuzzlogic.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zemexp::fuzz::initapplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copies the input, so the check works on its own bytes; an empty input becomes an empty
    // array.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString broken = zemexp::fuzz::checkstate(bytes);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "fuzz_state: invariant broken: %s\n", broken.toUtf8().constData());
        // Aborting makes the fuzzer keep this input as a crash; a normal return would count as a
        // pass.
        std::abort();
    }
    return 0;
}
