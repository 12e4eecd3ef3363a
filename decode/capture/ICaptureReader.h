// What the capture source asks of a reader of one file format.
#pragma once

#include <string>

#include "capture/CaptureFrame.h"

class ICaptureReader {
public:
    virtual ~ICaptureReader() = default;

    // Reads the file's header. False with Error() set.
    virtual bool Open() = 0;
    // The next frame, numbered from 1; false at the end or on an error (then Error() is set).
    virtual bool Next(CCaptureFrame& frame) = 0;
    // "frame <n>: <what is wrong>", or without the frame for a fault of the file's header.
    virtual const std::string& Error() const = 0;
};
