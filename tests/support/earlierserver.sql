-- SPDX-License-Identifier: GPL-3.0-or-later
-- The server's schema as version 3 of the tool made it (pg_dump --schema-only), for the upgrade's tests.
SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

--
-- Name: zeltra; Type: SCHEMA; Schema: -; Owner: -
--

CREATE SCHEMA zeltra;


--
-- Name: polls_updated(); Type: FUNCTION; Schema: zeltra; Owner: -
--

CREATE FUNCTION zeltra.polls_updated() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'zeltra', 'pg_temp'
    AS $$ BEGIN DELETE FROM measurement_summary s USING (SELECT DISTINCT device_id, measurement_type_id, floor("timestamp" / 14400000::numeric)::bigint
AS span FROM (SELECT p.device_id, v.measurement_type_id, p."timestamp" FROM old_rows p JOIN measurement_value v ON v.measurement_id = p.id UNION ALL SELECT
p.device_id, v.measurement_type_id, p."timestamp" FROM new_rows p JOIN measurement_value v ON v.measurement_id = p.id) t) a, (VALUES (1, 900000), (2, 14400000))
AS l(level, length) WHERE s.device_id = a.device_id AND s.measurement_type_id = a.measurement_type_id AND s.level = l.level AND s.bucket >= a.span * (14400000
/ l.length) AND s.bucket < (a.span + 1) * (14400000 / l.length); INSERT INTO measurement_summary SELECT m.device_id, l.level, floor(m."timestamp" / l.length::numeric),
v.measurement_type_id, min(m."timestamp"), (array_agg(v.value ORDER BY m."timestamp", v.id))[1], (array_agg(m."timestamp" ORDER BY v.value, m."timestamp"))[1],
min(v.value), (array_agg(m."timestamp" ORDER BY v.value DESC, m."timestamp"))[1], max(v.value), max(m."timestamp"), (array_agg(v.value ORDER BY m."timestamp"
DESC, v.id DESC))[1] FROM (SELECT v.* FROM (SELECT DISTINCT device_id, measurement_type_id, floor("timestamp" / 14400000::numeric)::bigint AS span FROM
(SELECT p.device_id, v.measurement_type_id, p."timestamp" FROM old_rows p JOIN measurement_value v ON v.measurement_id = p.id UNION ALL SELECT p.device_id,
v.measurement_type_id, p."timestamp" FROM new_rows p JOIN measurement_value v ON v.measurement_id = p.id) t) a JOIN measurement_metadata m ON m.device_id
= a.device_id AND m."timestamp" >= a.span * 14400000 AND m."timestamp" < (a.span + 1) * 14400000 JOIN measurement_value v ON v.measurement_id = m.id AND
v.measurement_type_id = a.measurement_type_id) v JOIN measurement_metadata m ON m.id = v.measurement_id CROSS JOIN (VALUES (1, 900000), (2, 14400000)) AS
l(level, length) WHERE v.value IS NOT NULL GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4 ON CONFLICT (device_id, level, bucket, measurement_type_id) DO UPDATE
SET first_value = CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_value ELSE measurement_summary.first_value END, first_time
= CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_time ELSE measurement_summary.first_time END, low_value = CASE WHEN
excluded.low_value < measurement_summary.low_value THEN excluded.low_value ELSE measurement_summary.low_value END, low_time = CASE WHEN excluded.low_value
< measurement_summary.low_value THEN excluded.low_time ELSE measurement_summary.low_time END, high_value = CASE WHEN excluded.high_value > measurement_summary.high_value
THEN excluded.high_value ELSE measurement_summary.high_value END, high_time = CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_time
ELSE measurement_summary.high_time END, last_value = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_value ELSE measurement_summary.last_value
END, last_time = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_time ELSE measurement_summary.last_time END; DELETE FROM
latest_value l USING (SELECT DISTINCT device_id, measurement_type_id FROM (SELECT p.device_id, v.measurement_type_id, p."timestamp" FROM old_rows p JOIN
measurement_value v ON v.measurement_id = p.id UNION ALL SELECT p.device_id, v.measurement_type_id, p."timestamp" FROM new_rows p JOIN measurement_value
v ON v.measurement_id = p.id) t) a WHERE l.device_id = a.device_id AND l.measurement_type_id = a.measurement_type_id; INSERT INTO latest_value AS l SELECT
DISTINCT ON (m.device_id, v.measurement_type_id) m.device_id, v.measurement_type_id, m."timestamp", v.value FROM (SELECT n.* FROM (SELECT DISTINCT device_id,
measurement_type_id FROM (SELECT p.device_id, v.measurement_type_id, p."timestamp" FROM old_rows p JOIN measurement_value v ON v.measurement_id = p.id UNION
ALL SELECT p.device_id, v.measurement_type_id, p."timestamp" FROM new_rows p JOIN measurement_value v ON v.measurement_id = p.id) t) a CROSS JOIN LATERAL
(SELECT v.* FROM measurement_metadata m JOIN measurement_value v ON v.measurement_id = m.id WHERE m.device_id = a.device_id AND v.measurement_type_id =
a.measurement_type_id AND v.value IS NOT NULL ORDER BY m."timestamp" DESC, v.id DESC LIMIT 1) n) v JOIN measurement_metadata m ON m.id = v.measurement_id
WHERE v.value IS NOT NULL ORDER BY m.device_id, v.measurement_type_id, m."timestamp" DESC, v.id DESC ON CONFLICT (device_id, measurement_type_id) DO UPDATE
SET "timestamp" = excluded."timestamp", value = excluded.value WHERE excluded."timestamp" >= l."timestamp"; RETURN NULL; END $$;


--
-- Name: summarise_values(); Type: FUNCTION; Schema: zeltra; Owner: -
--

CREATE FUNCTION zeltra.summarise_values() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'zeltra', 'pg_temp'
    AS $$ BEGIN INSERT INTO measurement_summary SELECT m.device_id, l.level, floor(m."timestamp" / l.length::numeric), v.measurement_type_id, min(m."timestamp"),
(array_agg(v.value ORDER BY m."timestamp", v.id))[1], (array_agg(m."timestamp" ORDER BY v.value, m."timestamp"))[1], min(v.value), (array_agg(m."timestamp"
ORDER BY v.value DESC, m."timestamp"))[1], max(v.value), max(m."timestamp"), (array_agg(v.value ORDER BY m."timestamp" DESC, v.id DESC))[1] FROM new_values
v JOIN measurement_metadata m ON m.id = v.measurement_id CROSS JOIN (VALUES (1, 900000), (2, 14400000)) AS l(level, length) WHERE v.value IS NOT NULL GROUP
BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4 ON CONFLICT (device_id, level, bucket, measurement_type_id) DO UPDATE SET first_value = CASE WHEN excluded.first_time
< measurement_summary.first_time THEN excluded.first_value ELSE measurement_summary.first_value END, first_time = CASE WHEN excluded.first_time < measurement_summary.first_time
THEN excluded.first_time ELSE measurement_summary.first_time END, low_value = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_value
ELSE measurement_summary.low_value END, low_time = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_time ELSE measurement_summary.low_time
END, high_value = CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_value ELSE measurement_summary.high_value END, high_time
= CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_time ELSE measurement_summary.high_time END, last_value = CASE WHEN
excluded.last_time >= measurement_summary.last_time THEN excluded.last_value ELSE measurement_summary.last_value END, last_time = CASE WHEN excluded.last_time
>= measurement_summary.last_time THEN excluded.last_time ELSE measurement_summary.last_time END; INSERT INTO latest_value AS l SELECT DISTINCT ON (m.device_id,
v.measurement_type_id) m.device_id, v.measurement_type_id, m."timestamp", v.value FROM new_values v JOIN measurement_metadata m ON m.id = v.measurement_id
WHERE v.value IS NOT NULL ORDER BY m.device_id, v.measurement_type_id, m."timestamp" DESC, v.id DESC ON CONFLICT (device_id, measurement_type_id) DO UPDATE
SET "timestamp" = excluded."timestamp", value = excluded.value WHERE excluded."timestamp" >= l."timestamp"; RETURN NULL; END $$;


--
-- Name: values_deleted(); Type: FUNCTION; Schema: zeltra; Owner: -
--

CREATE FUNCTION zeltra.values_deleted() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'zeltra', 'pg_temp'
    AS $$ BEGIN DELETE FROM measurement_summary s USING (SELECT DISTINCT device_id, measurement_type_id, floor("timestamp" / 14400000::numeric)::bigint
AS span FROM (SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM old_rows x JOIN measurement_metadata m ON m.id = x.measurement_id) t) a, (VALUES
(1, 900000), (2, 14400000)) AS l(level, length) WHERE s.device_id = a.device_id AND s.measurement_type_id = a.measurement_type_id AND s.level = l.level
AND s.bucket >= a.span * (14400000 / l.length) AND s.bucket < (a.span + 1) * (14400000 / l.length); INSERT INTO measurement_summary SELECT m.device_id,
l.level, floor(m."timestamp" / l.length::numeric), v.measurement_type_id, min(m."timestamp"), (array_agg(v.value ORDER BY m."timestamp", v.id))[1], (array_agg(m."timestamp"
ORDER BY v.value, m."timestamp"))[1], min(v.value), (array_agg(m."timestamp" ORDER BY v.value DESC, m."timestamp"))[1], max(v.value), max(m."timestamp"),
(array_agg(v.value ORDER BY m."timestamp" DESC, v.id DESC))[1] FROM (SELECT v.* FROM (SELECT DISTINCT device_id, measurement_type_id, floor("timestamp"
/ 14400000::numeric)::bigint AS span FROM (SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM old_rows x JOIN measurement_metadata m ON m.id
= x.measurement_id) t) a JOIN measurement_metadata m ON m.device_id = a.device_id AND m."timestamp" >= a.span * 14400000 AND m."timestamp" < (a.span + 1)
* 14400000 JOIN measurement_value v ON v.measurement_id = m.id AND v.measurement_type_id = a.measurement_type_id) v JOIN measurement_metadata m ON m.id
= v.measurement_id CROSS JOIN (VALUES (1, 900000), (2, 14400000)) AS l(level, length) WHERE v.value IS NOT NULL GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4
ON CONFLICT (device_id, level, bucket, measurement_type_id) DO UPDATE SET first_value = CASE WHEN excluded.first_time < measurement_summary.first_time THEN
excluded.first_value ELSE measurement_summary.first_value END, first_time = CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_time
ELSE measurement_summary.first_time END, low_value = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_value ELSE measurement_summary.low_value
END, low_time = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_time ELSE measurement_summary.low_time END, high_value =
CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_value ELSE measurement_summary.high_value END, high_time = CASE WHEN excluded.high_value
> measurement_summary.high_value THEN excluded.high_time ELSE measurement_summary.high_time END, last_value = CASE WHEN excluded.last_time >= measurement_summary.last_time
THEN excluded.last_value ELSE measurement_summary.last_value END, last_time = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_time
ELSE measurement_summary.last_time END; DELETE FROM latest_value l USING (SELECT DISTINCT device_id, measurement_type_id FROM (SELECT m.device_id, x.measurement_type_id,
m."timestamp" FROM old_rows x JOIN measurement_metadata m ON m.id = x.measurement_id) t) a WHERE l.device_id = a.device_id AND l.measurement_type_id = a.measurement_type_id;
INSERT INTO latest_value AS l SELECT DISTINCT ON (m.device_id, v.measurement_type_id) m.device_id, v.measurement_type_id, m."timestamp", v.value FROM (SELECT
n.* FROM (SELECT DISTINCT device_id, measurement_type_id FROM (SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM old_rows x JOIN measurement_metadata
m ON m.id = x.measurement_id) t) a CROSS JOIN LATERAL (SELECT v.* FROM measurement_metadata m JOIN measurement_value v ON v.measurement_id = m.id WHERE
m.device_id = a.device_id AND v.measurement_type_id = a.measurement_type_id AND v.value IS NOT NULL ORDER BY m."timestamp" DESC, v.id DESC LIMIT 1) n) v
JOIN measurement_metadata m ON m.id = v.measurement_id WHERE v.value IS NOT NULL ORDER BY m.device_id, v.measurement_type_id, m."timestamp" DESC, v.id DESC
ON CONFLICT (device_id, measurement_type_id) DO UPDATE SET "timestamp" = excluded."timestamp", value = excluded.value WHERE excluded."timestamp" >= l."timestamp";
RETURN NULL; END $$;


--
-- Name: values_truncated(); Type: FUNCTION; Schema: zeltra; Owner: -
--

CREATE FUNCTION zeltra.values_truncated() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'zeltra', 'pg_temp'
    AS $$ BEGIN DELETE FROM measurement_summary; DELETE FROM latest_value; RETURN NULL; END $$;


--
-- Name: values_updated(); Type: FUNCTION; Schema: zeltra; Owner: -
--

CREATE FUNCTION zeltra.values_updated() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'zeltra', 'pg_temp'
    AS $$ BEGIN DELETE FROM measurement_summary s USING (SELECT DISTINCT device_id, measurement_type_id, floor("timestamp" / 14400000::numeric)::bigint
AS span FROM (SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM old_rows x JOIN measurement_metadata m ON m.id = x.measurement_id UNION ALL
SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM new_rows x JOIN measurement_metadata m ON m.id = x.measurement_id) t) a, (VALUES (1, 900000),
(2, 14400000)) AS l(level, length) WHERE s.device_id = a.device_id AND s.measurement_type_id = a.measurement_type_id AND s.level = l.level AND s.bucket
>= a.span * (14400000 / l.length) AND s.bucket < (a.span + 1) * (14400000 / l.length); INSERT INTO measurement_summary SELECT m.device_id, l.level, floor(m."timestamp"
/ l.length::numeric), v.measurement_type_id, min(m."timestamp"), (array_agg(v.value ORDER BY m."timestamp", v.id))[1], (array_agg(m."timestamp" ORDER BY
v.value, m."timestamp"))[1], min(v.value), (array_agg(m."timestamp" ORDER BY v.value DESC, m."timestamp"))[1], max(v.value), max(m."timestamp"), (array_agg(v.value
ORDER BY m."timestamp" DESC, v.id DESC))[1] FROM (SELECT v.* FROM (SELECT DISTINCT device_id, measurement_type_id, floor("timestamp" / 14400000::numeric)::bigint
AS span FROM (SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM old_rows x JOIN measurement_metadata m ON m.id = x.measurement_id UNION ALL
SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM new_rows x JOIN measurement_metadata m ON m.id = x.measurement_id) t) a JOIN measurement_metadata
m ON m.device_id = a.device_id AND m."timestamp" >= a.span * 14400000 AND m."timestamp" < (a.span + 1) * 14400000 JOIN measurement_value v ON v.measurement_id
= m.id AND v.measurement_type_id = a.measurement_type_id) v JOIN measurement_metadata m ON m.id = v.measurement_id CROSS JOIN (VALUES (1, 900000), (2, 14400000))
AS l(level, length) WHERE v.value IS NOT NULL GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4 ON CONFLICT (device_id, level, bucket, measurement_type_id) DO UPDATE
SET first_value = CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_value ELSE measurement_summary.first_value END, first_time
= CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_time ELSE measurement_summary.first_time END, low_value = CASE WHEN
excluded.low_value < measurement_summary.low_value THEN excluded.low_value ELSE measurement_summary.low_value END, low_time = CASE WHEN excluded.low_value
< measurement_summary.low_value THEN excluded.low_time ELSE measurement_summary.low_time END, high_value = CASE WHEN excluded.high_value > measurement_summary.high_value
THEN excluded.high_value ELSE measurement_summary.high_value END, high_time = CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_time
ELSE measurement_summary.high_time END, last_value = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_value ELSE measurement_summary.last_value
END, last_time = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_time ELSE measurement_summary.last_time END; DELETE FROM
latest_value l USING (SELECT DISTINCT device_id, measurement_type_id FROM (SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM old_rows x JOIN
measurement_metadata m ON m.id = x.measurement_id UNION ALL SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM new_rows x JOIN measurement_metadata
m ON m.id = x.measurement_id) t) a WHERE l.device_id = a.device_id AND l.measurement_type_id = a.measurement_type_id; INSERT INTO latest_value AS l SELECT
DISTINCT ON (m.device_id, v.measurement_type_id) m.device_id, v.measurement_type_id, m."timestamp", v.value FROM (SELECT n.* FROM (SELECT DISTINCT device_id,
measurement_type_id FROM (SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM old_rows x JOIN measurement_metadata m ON m.id = x.measurement_id
UNION ALL SELECT m.device_id, x.measurement_type_id, m."timestamp" FROM new_rows x JOIN measurement_metadata m ON m.id = x.measurement_id) t) a CROSS JOIN
LATERAL (SELECT v.* FROM measurement_metadata m JOIN measurement_value v ON v.measurement_id = m.id WHERE m.device_id = a.device_id AND v.measurement_type_id
= a.measurement_type_id AND v.value IS NOT NULL ORDER BY m."timestamp" DESC, v.id DESC LIMIT 1) n) v JOIN measurement_metadata m ON m.id = v.measurement_id
WHERE v.value IS NOT NULL ORDER BY m.device_id, v.measurement_type_id, m."timestamp" DESC, v.id DESC ON CONFLICT (device_id, measurement_type_id) DO UPDATE
SET "timestamp" = excluded."timestamp", value = excluded.value WHERE excluded."timestamp" >= l."timestamp"; RETURN NULL; END $$;


SET default_tablespace = '';

SET default_table_access_method = heap;

--
-- Name: device; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.device (
    id bigint NOT NULL,
    model text,
    serial text NOT NULL,
    sw_version text,
    hw_version text
);


--
-- Name: TABLE device; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.device IS 'One row per transmitter, by serial number; its model and the versions first stored';


--
-- Name: COLUMN device.serial; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.device.serial IS 'The serial number, unique';


--
-- Name: device_id_seq; Type: SEQUENCE; Schema: zeltra; Owner: -
--

CREATE SEQUENCE zeltra.device_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: device_id_seq; Type: SEQUENCE OWNED BY; Schema: zeltra; Owner: -
--

ALTER SEQUENCE zeltra.device_id_seq OWNED BY zeltra.device.id;


--
-- Name: device_version; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.device_version (
    device_id bigint NOT NULL,
    sw_version text NOT NULL,
    hw_version text NOT NULL,
    first_seen timestamp with time zone DEFAULT now() NOT NULL
);


--
-- Name: TABLE device_version; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.device_version IS 'Each software and hardware version a device was seen with, once';


--
-- Name: COLUMN device_version.first_seen; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.device_version.first_seen IS 'When the server first stored this version of the device';


--
-- Name: latest_value; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.latest_value (
    device_id bigint NOT NULL,
    measurement_type_id bigint NOT NULL,
    "timestamp" bigint NOT NULL,
    value double precision
);


--
-- Name: TABLE latest_value; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.latest_value IS 'Kept by triggers: the newest value of each device and name';


--
-- Name: COLUMN latest_value."timestamp"; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.latest_value."timestamp" IS 'The newest value''s time, milliseconds since 1970-01-01 UTC';


--
-- Name: measurement_type; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.measurement_type (
    id bigint NOT NULL,
    name text NOT NULL
);


--
-- Name: TABLE measurement_type; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.measurement_type IS 'One row per measurement name a device reports (CO2, T, RH...)';


--
-- Name: measurement_unit; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.measurement_unit (
    model text NOT NULL,
    name text NOT NULL,
    unit text NOT NULL
);


--
-- Name: TABLE measurement_unit; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.measurement_unit IS 'The unit a model''s values of a name are stored in, as the device catalogue gives it';


--
-- Name: latest_values; Type: VIEW; Schema: zeltra; Owner: -
--

CREATE VIEW zeltra.latest_values AS
 SELECT d.serial,
    d.model,
    t.name AS measurement,
    u.unit,
    to_timestamp((((l."timestamp")::numeric / 1000.0))::double precision) AS "time",
    l.value
   FROM (((zeltra.latest_value l
     JOIN zeltra.device d ON ((d.id = l.device_id)))
     JOIN zeltra.measurement_type t ON ((t.id = l.measurement_type_id)))
     LEFT JOIN zeltra.measurement_unit u ON (((u.model = d.model) AND (u.name = t.name))));


--
-- Name: VIEW latest_values; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON VIEW zeltra.latest_values IS 'The newest value of each device and measurement';


--
-- Name: COLUMN latest_values.serial; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.latest_values.serial IS 'The device''s serial number';


--
-- Name: COLUMN latest_values.model; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.latest_values.model IS 'The device''s model';


--
-- Name: COLUMN latest_values.measurement; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.latest_values.measurement IS 'The measurement''s name';


--
-- Name: COLUMN latest_values.unit; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.latest_values.unit IS 'The value''s unit, empty when the catalogue names none';


--
-- Name: COLUMN latest_values."time"; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.latest_values."time" IS 'The newest value''s time';


--
-- Name: COLUMN latest_values.value; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.latest_values.value IS 'The newest value as the device reported it';


--
-- Name: measurement_metadata; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.measurement_metadata (
    id bigint NOT NULL,
    "timestamp" bigint NOT NULL,
    meas_state integer,
    device_id bigint NOT NULL
);


--
-- Name: TABLE measurement_metadata; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.measurement_metadata IS 'One row per poll: its device, time and measurement state';


--
-- Name: COLUMN measurement_metadata."timestamp"; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurement_metadata."timestamp" IS 'The poll''s time, milliseconds since 1970-01-01 UTC';


--
-- Name: COLUMN measurement_metadata.meas_state; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurement_metadata.meas_state IS 'The device''s measurement state at the poll (1: ready)';


--
-- Name: measurement_metadata_id_seq; Type: SEQUENCE; Schema: zeltra; Owner: -
--

CREATE SEQUENCE zeltra.measurement_metadata_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: measurement_metadata_id_seq; Type: SEQUENCE OWNED BY; Schema: zeltra; Owner: -
--

ALTER SEQUENCE zeltra.measurement_metadata_id_seq OWNED BY zeltra.measurement_metadata.id;


--
-- Name: measurement_summary; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.measurement_summary (
    device_id bigint NOT NULL,
    level integer NOT NULL,
    bucket bigint NOT NULL,
    measurement_type_id bigint NOT NULL,
    first_time bigint,
    first_value double precision,
    low_time bigint,
    low_value double precision,
    high_time bigint,
    high_value double precision,
    last_time bigint,
    last_value double precision
);


--
-- Name: TABLE measurement_summary; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.measurement_summary IS 'Kept by triggers: first, lowest, highest and last value of each device and name per interval, for the graph';


--
-- Name: measurement_type_id_seq; Type: SEQUENCE; Schema: zeltra; Owner: -
--

CREATE SEQUENCE zeltra.measurement_type_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: measurement_type_id_seq; Type: SEQUENCE OWNED BY; Schema: zeltra; Owner: -
--

ALTER SEQUENCE zeltra.measurement_type_id_seq OWNED BY zeltra.measurement_type.id;


--
-- Name: measurement_value; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.measurement_value (
    id bigint NOT NULL,
    measurement_id bigint NOT NULL,
    measurement_type_id bigint NOT NULL,
    value double precision
);


--
-- Name: TABLE measurement_value; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.measurement_value IS 'One row per valid value of a poll, in the unit of measurement_unit';


--
-- Name: measurement_value_id_seq; Type: SEQUENCE; Schema: zeltra; Owner: -
--

CREATE SEQUENCE zeltra.measurement_value_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: measurement_value_id_seq; Type: SEQUENCE OWNED BY; Schema: zeltra; Owner: -
--

ALTER SEQUENCE zeltra.measurement_value_id_seq OWNED BY zeltra.measurement_value.id;


--
-- Name: measurements; Type: VIEW; Schema: zeltra; Owner: -
--

CREATE VIEW zeltra.measurements AS
 SELECT to_timestamp((((m."timestamp")::numeric / 1000.0))::double precision) AS "time",
    d.serial,
    d.model,
    t.name AS measurement,
    u.unit,
    v.value
   FROM ((((zeltra.measurement_value v
     JOIN zeltra.measurement_metadata m ON ((m.id = v.measurement_id)))
     JOIN zeltra.device d ON ((d.id = m.device_id)))
     JOIN zeltra.measurement_type t ON ((t.id = v.measurement_type_id)))
     LEFT JOIN zeltra.measurement_unit u ON (((u.model = d.model) AND (u.name = t.name))));


--
-- Name: VIEW measurements; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON VIEW zeltra.measurements IS 'Every stored value with its time, device, name and unit';


--
-- Name: COLUMN measurements."time"; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurements."time" IS 'The poll''s time (indexed: filter on it as it is)';


--
-- Name: COLUMN measurements.serial; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurements.serial IS 'The device''s serial number';


--
-- Name: COLUMN measurements.model; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurements.model IS 'The device''s model';


--
-- Name: COLUMN measurements.measurement; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurements.measurement IS 'The measurement''s name';


--
-- Name: COLUMN measurements.unit; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurements.unit IS 'The value''s unit, empty when the catalogue names none';


--
-- Name: COLUMN measurements.value; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON COLUMN zeltra.measurements.value IS 'The value as the device reported it';


--
-- Name: schema_version; Type: TABLE; Schema: zeltra; Owner: -
--

CREATE TABLE zeltra.schema_version (
    version integer NOT NULL
);


--
-- Name: TABLE schema_version; Type: COMMENT; Schema: zeltra; Owner: -
--

COMMENT ON TABLE zeltra.schema_version IS 'The version of this schema, as init-server left it';


--
-- Name: device id; Type: DEFAULT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.device ALTER COLUMN id SET DEFAULT nextval('zeltra.device_id_seq'::regclass);


--
-- Name: measurement_metadata id; Type: DEFAULT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_metadata ALTER COLUMN id SET DEFAULT nextval('zeltra.measurement_metadata_id_seq'::regclass);


--
-- Name: measurement_type id; Type: DEFAULT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_type ALTER COLUMN id SET DEFAULT nextval('zeltra.measurement_type_id_seq'::regclass);


--
-- Name: measurement_value id; Type: DEFAULT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_value ALTER COLUMN id SET DEFAULT nextval('zeltra.measurement_value_id_seq'::regclass);


--
-- Name: device device_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.device
    ADD CONSTRAINT device_pkey PRIMARY KEY (id);


--
-- Name: device device_serial_key; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.device
    ADD CONSTRAINT device_serial_key UNIQUE (serial);


--
-- Name: device_version device_version_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.device_version
    ADD CONSTRAINT device_version_pkey PRIMARY KEY (device_id, sw_version, hw_version);


--
-- Name: latest_value latest_value_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.latest_value
    ADD CONSTRAINT latest_value_pkey PRIMARY KEY (device_id, measurement_type_id);


--
-- Name: measurement_metadata measurement_metadata_device_id_timestamp_key; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_metadata
    ADD CONSTRAINT measurement_metadata_device_id_timestamp_key UNIQUE (device_id, "timestamp");


--
-- Name: measurement_metadata measurement_metadata_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_metadata
    ADD CONSTRAINT measurement_metadata_pkey PRIMARY KEY (id);


--
-- Name: measurement_summary measurement_summary_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_summary
    ADD CONSTRAINT measurement_summary_pkey PRIMARY KEY (device_id, level, bucket, measurement_type_id);


--
-- Name: measurement_type measurement_type_name_key; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_type
    ADD CONSTRAINT measurement_type_name_key UNIQUE (name);


--
-- Name: measurement_type measurement_type_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_type
    ADD CONSTRAINT measurement_type_pkey PRIMARY KEY (id);


--
-- Name: measurement_unit measurement_unit_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_unit
    ADD CONSTRAINT measurement_unit_pkey PRIMARY KEY (model, name);


--
-- Name: measurement_value measurement_value_pkey; Type: CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_value
    ADD CONSTRAINT measurement_value_pkey PRIMARY KEY (id);


--
-- Name: measurement_metadata_time; Type: INDEX; Schema: zeltra; Owner: -
--

CREATE INDEX measurement_metadata_time ON zeltra.measurement_metadata USING btree (to_timestamp(((("timestamp")::numeric / 1000.0))::double precision));


--
-- Name: measurement_value_measurement; Type: INDEX; Schema: zeltra; Owner: -
--

CREATE INDEX measurement_value_measurement ON zeltra.measurement_value USING btree (measurement_id);


--
-- Name: measurement_value measurement_value_summary; Type: TRIGGER; Schema: zeltra; Owner: -
--

CREATE TRIGGER measurement_value_summary AFTER INSERT ON zeltra.measurement_value REFERENCING NEW TABLE AS new_values FOR EACH STATEMENT EXECUTE FUNCTION zeltra.summarise_values();


--
-- Name: measurement_metadata polls_updated; Type: TRIGGER; Schema: zeltra; Owner: -
--

CREATE TRIGGER polls_updated AFTER UPDATE ON zeltra.measurement_metadata REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION zeltra.polls_updated();


--
-- Name: measurement_value values_deleted; Type: TRIGGER; Schema: zeltra; Owner: -
--

CREATE TRIGGER values_deleted AFTER DELETE ON zeltra.measurement_value REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION zeltra.values_deleted();


--
-- Name: measurement_value values_truncated; Type: TRIGGER; Schema: zeltra; Owner: -
--

CREATE TRIGGER values_truncated AFTER TRUNCATE ON zeltra.measurement_value FOR EACH STATEMENT EXECUTE FUNCTION zeltra.values_truncated();


--
-- Name: measurement_value values_updated; Type: TRIGGER; Schema: zeltra; Owner: -
--

CREATE TRIGGER values_updated AFTER UPDATE ON zeltra.measurement_value REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION zeltra.values_updated();


--
-- Name: device_version device_version_device_id_fkey; Type: FK CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.device_version
    ADD CONSTRAINT device_version_device_id_fkey FOREIGN KEY (device_id) REFERENCES zeltra.device(id);


--
-- Name: latest_value latest_value_device_id_fkey; Type: FK CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.latest_value
    ADD CONSTRAINT latest_value_device_id_fkey FOREIGN KEY (device_id) REFERENCES zeltra.device(id);


--
-- Name: latest_value latest_value_measurement_type_id_fkey; Type: FK CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.latest_value
    ADD CONSTRAINT latest_value_measurement_type_id_fkey FOREIGN KEY (measurement_type_id) REFERENCES zeltra.measurement_type(id);


--
-- Name: measurement_metadata measurement_metadata_device_id_fkey; Type: FK CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_metadata
    ADD CONSTRAINT measurement_metadata_device_id_fkey FOREIGN KEY (device_id) REFERENCES zeltra.device(id);


--
-- Name: measurement_value measurement_value_measurement_id_fkey; Type: FK CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_value
    ADD CONSTRAINT measurement_value_measurement_id_fkey FOREIGN KEY (measurement_id) REFERENCES zeltra.measurement_metadata(id);


--
-- Name: measurement_value measurement_value_measurement_type_id_fkey; Type: FK CONSTRAINT; Schema: zeltra; Owner: -
--

ALTER TABLE ONLY zeltra.measurement_value
    ADD CONSTRAINT measurement_value_measurement_type_id_fkey FOREIGN KEY (measurement_type_id) REFERENCES zeltra.measurement_type(id);


--
-- Name: SCHEMA zeltra; Type: ACL; Schema: -; Owner: -
--

GRANT USAGE ON SCHEMA zeltra TO zeltra_reader;
GRANT USAGE ON SCHEMA zeltra TO zeltra_writer;


--
-- Name: FUNCTION polls_updated(); Type: ACL; Schema: zeltra; Owner: -
--

REVOKE ALL ON FUNCTION zeltra.polls_updated() FROM PUBLIC;


--
-- Name: FUNCTION summarise_values(); Type: ACL; Schema: zeltra; Owner: -
--

REVOKE ALL ON FUNCTION zeltra.summarise_values() FROM PUBLIC;


--
-- Name: FUNCTION values_deleted(); Type: ACL; Schema: zeltra; Owner: -
--

REVOKE ALL ON FUNCTION zeltra.values_deleted() FROM PUBLIC;


--
-- Name: FUNCTION values_truncated(); Type: ACL; Schema: zeltra; Owner: -
--

REVOKE ALL ON FUNCTION zeltra.values_truncated() FROM PUBLIC;


--
-- Name: FUNCTION values_updated(); Type: ACL; Schema: zeltra; Owner: -
--

REVOKE ALL ON FUNCTION zeltra.values_updated() FROM PUBLIC;


--
-- Name: TABLE device; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.device TO zeltra_reader;
GRANT SELECT,INSERT ON TABLE zeltra.device TO zeltra_writer;


--
-- Name: SEQUENCE device_id_seq; Type: ACL; Schema: zeltra; Owner: -
--

GRANT USAGE ON SEQUENCE zeltra.device_id_seq TO zeltra_writer;


--
-- Name: TABLE device_version; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.device_version TO zeltra_reader;
GRANT SELECT,INSERT ON TABLE zeltra.device_version TO zeltra_writer;


--
-- Name: TABLE latest_value; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.latest_value TO zeltra_reader;
GRANT SELECT ON TABLE zeltra.latest_value TO zeltra_writer;


--
-- Name: TABLE measurement_type; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.measurement_type TO zeltra_reader;
GRANT SELECT,INSERT ON TABLE zeltra.measurement_type TO zeltra_writer;


--
-- Name: TABLE measurement_unit; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.measurement_unit TO zeltra_reader;
GRANT SELECT,INSERT ON TABLE zeltra.measurement_unit TO zeltra_writer;


--
-- Name: TABLE latest_values; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.latest_values TO zeltra_reader;
GRANT SELECT ON TABLE zeltra.latest_values TO zeltra_writer;


--
-- Name: TABLE measurement_metadata; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.measurement_metadata TO zeltra_reader;
GRANT SELECT,INSERT ON TABLE zeltra.measurement_metadata TO zeltra_writer;


--
-- Name: SEQUENCE measurement_metadata_id_seq; Type: ACL; Schema: zeltra; Owner: -
--

GRANT USAGE ON SEQUENCE zeltra.measurement_metadata_id_seq TO zeltra_writer;


--
-- Name: TABLE measurement_summary; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.measurement_summary TO zeltra_reader;
GRANT SELECT ON TABLE zeltra.measurement_summary TO zeltra_writer;


--
-- Name: SEQUENCE measurement_type_id_seq; Type: ACL; Schema: zeltra; Owner: -
--

GRANT USAGE ON SEQUENCE zeltra.measurement_type_id_seq TO zeltra_writer;


--
-- Name: TABLE measurement_value; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.measurement_value TO zeltra_reader;
GRANT SELECT,INSERT ON TABLE zeltra.measurement_value TO zeltra_writer;


--
-- Name: SEQUENCE measurement_value_id_seq; Type: ACL; Schema: zeltra; Owner: -
--

GRANT USAGE ON SEQUENCE zeltra.measurement_value_id_seq TO zeltra_writer;


--
-- Name: TABLE measurements; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.measurements TO zeltra_reader;
GRANT SELECT ON TABLE zeltra.measurements TO zeltra_writer;


--
-- Name: TABLE schema_version; Type: ACL; Schema: zeltra; Owner: -
--

GRANT SELECT ON TABLE zeltra.schema_version TO zeltra_reader;
GRANT SELECT ON TABLE zeltra.schema_version TO zeltra_writer;


--
--


INSERT INTO zeltra.schema_version VALUES (3);
