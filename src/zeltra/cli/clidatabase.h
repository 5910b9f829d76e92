// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

class LocalStorage;

// The measurement database a command uses: the one --database names, else the window's.
class CliDatabase
{
    Q_DECLARE_TR_FUNCTIONS(CliDatabase)
public:
    // given is the value of --database, empty without it.
    explicit CliDatabase(const QString &given);

    // The file, as messages name it.
    QString path() const;
    // The file the polls are kept in: the one given, else the window's, also beside a server.
    QString localFile() const;
    // Why the postgresql:// address given cannot be used, such as a password in it; empty when it can.
    QString addressProblem() const;
    // create is false where a missing file is an error. nullptr with the reason in error.
    std::unique_ptr<LocalStorage> open(bool create, QString &error) const;
    // Why the server refused the polls or the connection for good; empty when it did not.
    static QString refusal(LocalStorage &storage);
    // Where the last poll stored is now: "file", then "server" once the server holds it too.
    static QStringList places(LocalStorage &storage);
    // Why the store at file did not open, with the system's or the folder's reason when it gave one.
    static QString openFailure(const LocalStorage &storage, const QString &file);

private:
    // The window's, in the folder its preferences name, else in the window's default folder.
    static QString windowFile();

    QString given;
};
