#pragma once
// A named pipe in a content file's place, and a guard for reading it: should the reader wait for a
// writer, the guard opens the pipe's other end after a while so that the test ends, and says so.
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TFifoRescue {
public:
    explicit TFifoRescue(const QString& path) : FPath(QFile::encodeName(path)) {
        FMade = mkfifo(FPath.constData(), 0600) == 0;
        FThread = std::thread([this] {
            for (int i = 0; i < 500 && !FDone; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (FDone) return;
            FRescued = true;
            const int fd = ::open(FPath.constData(), O_WRONLY);
            if (fd >= 0) ::close(fd);
        });
    }
    ~TFifoRescue() { Finish(); }
    bool Made() const { return FMade; }
    // Call once the read has returned; true when it had to be rescued.
    bool Finish() {
        FDone = true;
        if (FThread.joinable()) FThread.join();
        return FRescued;
    }

private:
    QByteArray FPath;
    bool FMade = false;
    std::atomic<bool> FDone{false}, FRescued{false};
    std::thread FThread;
};
