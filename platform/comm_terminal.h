// SPDX-License-Identifier: MIT
// Inside the serial functions: one terminal device under termios, and the queues in front of
// it. comm.cpp keeps the port table, the COM names and the in-memory test devices; everything
// that touches a tty (opening with its locks, line settings, moving bytes, closing) is here.
//
//   TerminalOpen(path, line, &why) opens raw 8N2 at 9600, exclusive, into line (its fd and
//                                 the node it was opened by); 0 or IE_* (< 0) with the reason
//                                 in German (Windows-1252), naming the device
//   TerminalProbe(path, &why)     the same checks without touching the line's settings; the
//                                 device is closed again at once
//   TerminalReadDcb(fd, id, dcb)  the line's settings as a DCB; 0 or IE_HARDWARE
//   TerminalApplyDcb(fd, dcb)     word size, parity, stop bits and speed; 0 or IE_* (< 0)
//   TerminalFlush(line)           moves queued output to the device as far as it takes it
//   TerminalFill(line)            moves waiting input into the receive queue; askedIdle
//                                 tells when the device was alive and had nothing. A device
//                                 that has nothing is gone as well when the path it was
//                                 opened by no longer leads to it (the node was removed)
//   TerminalClose(line)           a bounded drain, then the device is closed
//   MarkGone(line)                reports the loss of the device once; the line goes quiet
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/comm.h"

// How a reason that asks for another device ends: the overview of the ports shows the devices.
// The overview itself leaves it out.
constexpr char kSeePorts[] = ", siehe revuvodi --ports";

// A fixed-size byte queue; allocation failure is a result, not an exception.
class ByteRing
{
  public:
    bool allocate(std::size_t capacity)
    {
        try {
            data_.assign(capacity, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        head_ = size_ = 0;
        return true;
    }
    void release()
    {
        std::vector<char>().swap(data_);
        head_ = size_ = 0;
    }
    std::size_t size() const { return size_; }
    std::size_t space() const { return data_.size() - size_; }
    void clear() { head_ = size_ = 0; }

    // The free bytes that follow one another in memory, to read() into.
    char* writable(std::size_t* length)
    {
        std::size_t tail = (head_ + size_) % std::max<std::size_t>(data_.size(), 1);
        *length = std::min(space(), data_.size() - tail);
        return data_.data() + tail;
    }
    void commit(std::size_t n) { size_ += n; }

    // The queued bytes that follow one another in memory, to write() from.
    const char* readable(std::size_t* length) const
    {
        *length = std::min(size_, data_.size() - head_);
        return data_.data() + head_;
    }
    void consume(std::size_t n)
    {
        head_ = (head_ + n) % data_.size();
        size_ -= n;
        if (size_ == 0)
            head_ = 0;
    }

    std::size_t push(const char* bytes, std::size_t n)
    {
        std::size_t done = 0;
        while (done < n && space() > 0) {
            std::size_t length;
            char* to = writable(&length);
            length = std::min(length, n - done);
            std::memcpy(to, bytes + done, length);
            commit(length);
            done += length;
        }
        return done;
    }
    std::size_t pop(char* bytes, std::size_t n)
    {
        std::size_t done = 0;
        while (done < n && size_ > 0) {
            std::size_t length;
            const char* from = readable(&length);
            length = std::min(length, n - done);
            std::memcpy(bytes + done, from, length);
            consume(length);
            done += length;
        }
        return done;
    }

  private:
    std::vector<char> data_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

// What a port keeps of its device: the descriptor (or -1 for a memory device), the queues
// of the sizes it was opened with, and the error bits not yet collected by GetCommError.
struct CommLine {
    int fd = -1;
    ByteRing rx;
    ByteRing tx;
    int errors = 0;
    bool gone = false;
    bool askedIdle = false; // the last ask found the device alive with nothing waiting
    std::string node;       // the path it was opened by (UTF-8), and the device it led to
    unsigned long long device = 0;
};

int TerminalOpen(const std::string& path, CommLine& line, std::string* reason);
int TerminalProbe(const std::string& path, std::string* reason);
int TerminalReadDcb(int fd, BYTE id, DCB* dcb);
int TerminalApplyDcb(int fd, const DCB& dcb);
void TerminalFlush(CommLine& line);
void TerminalFill(CommLine& line);
void TerminalClose(CommLine& line);
void MarkGone(CommLine& line);
