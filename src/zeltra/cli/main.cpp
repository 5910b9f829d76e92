// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminationsignals.h"
#include "cli/zeltocli.h"
#include "common/translation.h"
#include "serial/serialport.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // Past a file-size limit a write then fails with its reason instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    SerialPort::preferLeanEventLoop();
    QCoreApplication application(argc, argv);
    Translation::install(&application);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELTO_VERSION));
    ZeltoCli cli;
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &cli, &ZeltoCli::stop);
    return cli.run(QCoreApplication::arguments());
}
