// Exit statuses of qelhost; --help lists them.
#pragma once

enum EExitStatus : int {
    kExitOk = 0,
    kExitBadInput = 1, // a malformed line or an unknown control record stopped the run
    kExitUsage = 2,    // the command line is wrong
    kExitIo = 3,       // an input could not be opened or read, or the output not written
    kExitModule = 4,   // a plug-in module could not be loaded
    kExitListener = 5, // a listener failed while handling a record
    kExitFailure = 6,  // anything else, such as memory running out
};
