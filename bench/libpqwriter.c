// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of the server benchmarks' writers: the row one poll of the store makes (the poll with its
// values; the server's triggers add the summary), stored with the store's own statement, which the
// benchmark passes, prepared once, straight through libpq, for STATIONS devices named SERIAL-1… a minute
// after another, each station's poll of a minute before the next minute's. Once connected and prepared it
// prints "ready" and waits for a line on stdin, so that several writers start together; after its last poll
// it prints the monotonic clock's seconds then and waits for another line, so that its server session can
// be watched until all are done; then it prints each poll's time in microseconds, a line each.
// Usage: libpqwriter CONNINFO SERIAL STATIONS POLLS FIRST_MSECS POLL_STATEMENT

#include <libpq-fe.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Measures how many polls a second one libpq connection can store. main prepares four statements,
// looks up or creates the device and the eight measurement types to learn their ids, then calls
// storePoll in a loop between two readings of the monotonic clock, so the set-up is not timed. The
// SQL helpers share the global connection and end the process on an unexpected status, so their
// callers handle no errors.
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

// The caller owns the result and must clear it, directly or through idOf. The null lengths and
// formats and the final 0 select text for parameters and results, which atoll in idOf relies on.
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

// No parameter types are given, so the server infers them from the statement.
static void prepare(const char *name, const char *text)
{
    PGresult *result = PQprepare(connection, name, text, 0, NULL);
    failOn(result, PGRES_COMMAND_OK, name);
    PQclear(result);
}

// Takes over the result and clears it; an empty result gives 0.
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

// Seventeen significant digits are enough to read back the same double; 1.5 three times gives
// {1.5,1.5,1.5}.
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

static double seconds(const struct timespec *time)
{
    return (double)time->tv_sec + (double)time->tv_nsec / 1e9;
}

static double secondsSince(const struct timespec *start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return seconds(&now) - seconds(start);
}

static int waitForLine(void)
{
    char line[16];
    return fgets(line, sizeof line, stdin) != NULL;
}

static void prepareAll(const char *pollStatement)
{
    prepare("device",
            "INSERT INTO zeltra.device (model, serial, sw_version, hw_version) VALUES ('ZT-500', $1, "
            "'1.0', 'A') ON CONFLICT (serial) DO UPDATE SET serial = excluded.serial RETURNING id");
    prepare("type",
            "INSERT INTO zeltra.measurement_type (name) VALUES ($1) ON CONFLICT (name) DO UPDATE SET "
            "name = excluded.name RETURNING id");
    prepare("layout",
            "INSERT INTO zeltra.poll_layout (device_id, type_ids) VALUES ($1, $2) ON CONFLICT (device_id, type_ids) "
            "DO UPDATE SET type_ids = excluded.type_ids RETURNING id");
    prepare("poll", pollStatement);
}

int main(int argc, char *argv[])
{
    if (argc != 7) {
        fprintf(stderr, "usage: libpqwriter CONNINFO SERIAL STATIONS POLLS FIRST_MSECS POLL\n");
        return 2;
    }
    connection = PQconnectdb(argv[1]);
    if (PQstatus(connection) != CONNECTION_OK) {
        fprintf(stderr, "%s", PQerrorMessage(connection));
        return 1;
    }
    const int stations = atoi(argv[3]);
    const int polls = atoi(argv[4]);
    const long long first = atoll(argv[5]);
    prepareAll(argv[6]);
    char (*deviceIds)[32] = calloc((size_t)stations, sizeof *deviceIds);
    char (*layoutIds)[32] = calloc((size_t)stations, sizeof *layoutIds);
    double *latencies = calloc((size_t)stations * (size_t)polls, sizeof *latencies);
    if (!deviceIds || !layoutIds || !latencies)
        return 1;
    long long typeIds[types];
    for (int t = 0; t < types; ++t)
        typeIds[t] = idOf(run("type", 1, &typeNames[t], PGRES_TUPLES_OK));
    char typeList[256];
    array(typeList, sizeof typeList, typeIds, types);
    for (int s = 0; s < stations; ++s) {
        char serial[256];
        snprintf(serial, sizeof serial, "%s-%d", argv[2], s + 1);
        const char *const serialValue[] = { serial };
        snprintf(deviceIds[s], sizeof deviceIds[s], "%lld", idOf(run("device", 1, serialValue, PGRES_TUPLES_OK)));
        const char *const layout[] = { deviceIds[s], typeList };
        snprintf(layoutIds[s], sizeof layoutIds[s], "%lld", idOf(run("layout", 2, layout, PGRES_TUPLES_OK)));
    }

    printf("ready\n");
    fflush(stdout);
    if (!waitForLine())
        return 1;
    struct timespec poll;
    for (int p = 0; p < polls; ++p) {
        for (int s = 0; s < stations; ++s) {
            clock_gettime(CLOCK_MONOTONIC, &poll);
            storePoll(deviceIds[s], layoutIds[s], first + 60000LL * (p + 1), 1.5 + (p + s) % 17);
            latencies[p * stations + s] = secondsSince(&poll) * 1e6;
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &poll);
    printf("%.9f\n", seconds(&poll));
    fflush(stdout);
    if (!waitForLine())
        return 1;
    for (int i = 0; i < stations * polls; ++i)
        printf("%.1f\n", latencies[i]);
    free(latencies);
    free(layoutIds);
    free(deviceIds);
    PQfinish(connection);
    return 0;
}
