// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/clihome.h"

// Hands Home the program and catalogue paths fixed by build definitions.
QString Home::cliPath()
{
    return QStringLiteral(ZELTO_CLI_PATH);
}

QString Home::sampleCatalogue()
{
    return QStringLiteral(ZELTRA_SAMPLE_CATALOGUE);
}
