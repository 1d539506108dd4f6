// Helper program for the multi-process tests of the data classes:
//   draw FOLDER COUNT    draws COUNT barcodes from the counter of FOLDER and
//                        prints each number on a line of its own
// It starts drawing once the file named by DATA_HELPER_BARRIER exists.
// Exit code 0 on success, 1 when a draw failed.
#include "data/barcodecounter.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4 || std::strcmp(argv[1], "draw") != 0)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLatin1(argv[3]).toInt();
    const QString barrier = qEnvironmentVariable("DATA_HELPER_BARRIER");
    for (int i = 0; !barrier.isEmpty() && !QFile::exists(barrier) && i < 6000; ++i)
        QThread::msleep(5);
    for (int i = 0; i < count; ++i) {
        const std::optional<int> number = data::drawBarcode(folder);
        if (!number) {
            std::fprintf(stderr, "draw %d failed\n", i);
            return 1;
        }
        std::printf("%d\n", *number);
    }
    return 0;
}
