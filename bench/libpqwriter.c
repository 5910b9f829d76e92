// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of bench_server's server writer: the rows one poll of the store makes (its header, its
// values, its summary intervals), stored with the store's statements, prepared once, straight through
// libpq. Prints the polls per second.
// Usage: libpqwriter CONNINFO SERIAL POLLS FIRST_MSECS

#include <libpq-fe.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { types = 8, levels = 2 };

static const char *const typeNames[types] = { "t", "rh", "p", "co2", "no2", "o3", "pm2.5", "pm10" };
static const long long levelLengths[levels] = { 15 * 60 * 1000LL, 4 * 60 * 60 * 1000LL };

static const char *const insertPoll
    = "INSERT INTO zeltra.measurement_metadata (\"timestamp\", meas_state, device_id) "
      "VALUES ($1, $2, $3) ON CONFLICT (device_id, \"timestamp\") DO NOTHING RETURNING id";
static const char *const insertValues
    = "INSERT INTO zeltra.measurement_value (measurement_id, measurement_type_id, value) "
      "SELECT CAST($1 AS bigint), u.type_id, u.value FROM unnest(CAST($2 AS bigint[]), "
      "CAST($3 AS double precision[])) WITH ORDINALITY AS u(type_id, value, n) ORDER BY u.n";
static const char *const upsertSummary
    = "INSERT INTO zeltra.measurement_summary SELECT CAST($1 AS bigint), u.level, u.bucket, u.type_id, "
      "p.t, u.first_value, p.t, u.low_value, p.t, u.high_value, p.t, u.last_value "
      "FROM (SELECT CAST($2 AS bigint) AS t) p, unnest(CAST($3 AS integer[]), CAST($4 AS bigint[]), "
      "CAST($5 AS bigint[]), CAST($6 AS double precision[]), CAST($7 AS double precision[]), "
      "CAST($8 AS double precision[]), CAST($9 AS double precision[])) WITH ORDINALITY "
      "AS u(level, bucket, type_id, first_value, low_value, high_value, last_value, n) ORDER BY u.n "
      "ON CONFLICT (device_id, level, bucket, measurement_type_id) DO UPDATE SET "
      "first_value = CASE WHEN excluded.first_time < measurement_summary.first_time THEN "
      "excluded.first_value "
      "ELSE measurement_summary.first_value END, "
      "first_time = CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_time "
      "ELSE measurement_summary.first_time END, "
      "low_value = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_value ELSE "
      "measurement_summary.low_value END, "
      "low_time = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_time ELSE "
      "measurement_summary.low_time END, "
      "high_value = CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_value "
      "ELSE measurement_summary.high_value END, "
      "high_time = CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_time "
      "ELSE "
      "measurement_summary.high_time END, "
      "last_value = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_value "
      "ELSE measurement_summary.last_value END, "
      "last_time = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_time "
      "ELSE "
      "measurement_summary.last_time END";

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

static void storePoll(const char *deviceId, long long time, const long long *typeIds, double value)
{
    char timeText[32], measurementId[32], typeList[256], valueList[512];
    snprintf(timeText, sizeof timeText, "%lld", time);
    command("BEGIN");
    const char *const header[] = { timeText, "1", deviceId };
    snprintf(measurementId, sizeof measurementId, "%lld", idOf(run("poll", 3, header, PGRES_TUPLES_OK)));
    array(typeList, sizeof typeList, typeIds, types);
    doubles(valueList, sizeof valueList, value, types);
    const char *const values[] = { measurementId, typeList, valueList };
    PQclear(run("values", 3, values, PGRES_COMMAND_OK));
    long long levelNumbers[types * levels], buckets[types * levels], intervalTypes[types * levels];
    for (int t = 0; t < types; ++t) {
        for (int l = 0; l < levels; ++l) {
            levelNumbers[t * levels + l] = l + 1;
            buckets[t * levels + l] = time / levelLengths[l];
            intervalTypes[t * levels + l] = typeIds[t];
        }
    }
    char levelList[128], bucketList[512], intervalTypeList[512], intervalValues[1024];
    array(levelList, sizeof levelList, levelNumbers, types * levels);
    array(bucketList, sizeof bucketList, buckets, types * levels);
    array(intervalTypeList, sizeof intervalTypeList, intervalTypes, types * levels);
    doubles(intervalValues, sizeof intervalValues, value, types * levels);
    const char *const summary[]
        = { deviceId,       timeText,       levelList,      bucketList,    intervalTypeList,
            intervalValues, intervalValues, intervalValues, intervalValues };
    PQclear(run("summary", 9, summary, PGRES_COMMAND_OK));
    command("COMMIT");
}

int main(int argc, char *argv[])
{
    if (argc != 5) {
        fprintf(stderr, "usage: libpqwriter CONNINFO SERIAL POLLS FIRST_MSECS\n");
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
    prepare("poll", insertPoll);
    prepare("values", insertValues);
    prepare("summary", upsertSummary);
    char deviceId[32];
    const char *const serial[] = { argv[2] };
    snprintf(deviceId, sizeof deviceId, "%lld", idOf(run("device", 1, serial, PGRES_TUPLES_OK)));
    long long typeIds[types];
    for (int t = 0; t < types; ++t)
        typeIds[t] = idOf(run("type", 1, &typeNames[t], PGRES_TUPLES_OK));

    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int p = 0; p < polls; ++p)
        storePoll(deviceId, first + 60000LL * (p + 1), typeIds, 1.5 + p % 17);
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("%.1f\n", polls / seconds);
    PQfinish(connection);
    return 0;
}
