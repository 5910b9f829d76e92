// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The run's temporary files, in a folder named by its pid beside those of the user's other runs; TMPDIR
// names it for the run and the programs it starts. A run that is killed cannot remove its folder: the next
// run removes every folder whose process is gone.
class BenchFolder
{
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;

private:
    QString folder;
};
