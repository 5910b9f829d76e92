// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of bench_server's server writer: the row one poll of the store makes (the poll with its
// values; the server's triggers add the summary), stored with the store's own statement, which
// bench_server passes, prepared once, straight through libpq. Prints the polls per second.
// Usage: libpqwriter CONNINFO SERIAL POLLS FIRST_MSECS POLL_STATEMENT

#include <libpq-fe.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { types = 8 };

static const char *const typeNames[types] = { "t", "rh", "p", "co2", "no2", "o3", "pm2.5", "pm10" };

static PGconn *connection;

static void failOn(PGresult *result, ExecStatusType expected, const char *what)
{
    if (PQresultStatus(result) == expected)
        return;
    fprintf(stderr, "%s: %s", what, PQerrorMessage(connection));
    exit(1);
}

static PGresult *run(const char *name, int count, const char *const *values, ExecStatusType expected)
{
    PGresult *result = PQexecPrepared(connection, name, count, values, NULL, NULL, 0);
    failOn(result, expected, name);
    return result;
}

static void command(const char *text)
{
    PGresult *result = PQexec(connection, text);
    failOn(result, PGRES_COMMAND_OK, text);
    PQclear(result);
}

static void prepare(const char *name, const char *text)
{
    PGresult *result = PQprepare(connection, name, text, 0, NULL);
    failOn(result, PGRES_COMMAND_OK, name);
    PQclear(result);
}

static long long idOf(PGresult *result)
{
    const long long id = PQntuples(result) > 0 ? atoll(PQgetvalue(result, 0, 0)) : 0;
    PQclear(result);
    return id;
}

// A list of `count` numbers as an array literal.
static void array(char *text, size_t size, const long long *numbers, int count)
{
    size_t used = (size_t)snprintf(text, size, "{");
    for (int i = 0; i < count; ++i)
        used += (size_t)snprintf(text + used, size - used, "%s%lld", i ? "," : "", numbers[i]);
    snprintf(text + used, size - used, "}");
}

static void doubles(char *text, size_t size, double value, int count)
{
    size_t used = (size_t)snprintf(text, size, "{");
    for (int i = 0; i < count; ++i)
        used += (size_t)snprintf(text + used, size - used, "%s%.17g", i ? "," : "", value);
    snprintf(text + used, size - used, "}");
}

static void storePoll(const char *deviceId, const char *layoutId, long long time, double value)
{
    char timeText[32], valueList[512];
    snprintf(timeText, sizeof timeText, "%lld", time);
    doubles(valueList, sizeof valueList, value, types);
    command("BEGIN");
    // No id of its own: the server's next.
    const char *const poll[] = { deviceId, timeText, "1", layoutId, valueList, NULL };
    PQclear(run("poll", 6, poll, PGRES_TUPLES_OK));
    command("COMMIT");
}

int main(int argc, char *argv[])
{
    if (argc != 6) {
        fprintf(stderr, "usage: libpqwriter CONNINFO SERIAL POLLS FIRST_MSECS POLL\n");
        return 2;
    }
    connection = PQconnectdb(argv[1]);
    if (PQstatus(connection) != CONNECTION_OK) {
        fprintf(stderr, "%s", PQerrorMessage(connection));
        return 1;
    }
    const int polls = atoi(argv[3]);
    const long long first = atoll(argv[4]);
    prepare("device",
            "INSERT INTO zeltra.device (model, serial, sw_version, hw_version) VALUES ('ZT-500', $1, "
            "'1.0', 'A') ON CONFLICT (serial) DO UPDATE SET serial = excluded.serial RETURNING id");
    prepare("type",
            "INSERT INTO zeltra.measurement_type (name) VALUES ($1) ON CONFLICT (name) DO UPDATE SET "
            "name = excluded.name RETURNING id");
    prepare("layout",
            "INSERT INTO zeltra.poll_layout (device_id, type_ids) VALUES ($1, $2) ON CONFLICT (device_id, type_ids) "
            "DO UPDATE SET type_ids = excluded.type_ids RETURNING id");
    prepare("poll", argv[5]);
    char deviceId[32];
    const char *const serial[] = { argv[2] };
    snprintf(deviceId, sizeof deviceId, "%lld", idOf(run("device", 1, serial, PGRES_TUPLES_OK)));
    long long typeIds[types];
    for (int t = 0; t < types; ++t)
        typeIds[t] = idOf(run("type", 1, &typeNames[t], PGRES_TUPLES_OK));
    char typeList[256], layoutId[32];
    array(typeList, sizeof typeList, typeIds, types);
    const char *const layout[] = { deviceId, typeList };
    snprintf(layoutId, sizeof layoutId, "%lld", idOf(run("layout", 2, layout, PGRES_TUPLES_OK)));

    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int p = 0; p < polls; ++p)
        storePoll(deviceId, layoutId, first + 60000LL * (p + 1), 1.5 + p % 17);
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("%.1f\n", polls / seconds);
    PQfinish(connection);
    return 0;
}
