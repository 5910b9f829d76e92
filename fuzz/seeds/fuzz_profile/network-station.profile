# model: ZT-800 Particle
# Kept by the network's operators; one line a setting.

# General, revision 0 (2026-01-01)
# Site name: 0 to 20
site=Hill 7 – north mast
# Operator: 0 to 16
operator=Hill 7 – north m
# Measurement interval (s): 1 to 3600
meas_interval=1327
# Log interval (min): 1 to 1440
log_interval=309
# Station description: 0 to 32
description=Hill 7 – north mast
# Daylight saving: 0 to 1
dst=1

# Calibration, revision 0 (2026-01-01)
# Averaging (samples): 1 to 60
averaging=42
# Altitude (m): 0 to 5000
altitude=395
# Temperature offset (°C): -10 to 10
temp_offset=-8.551
# CO2 gain: 0.5 to 2
co2_gain=1.304
# CO2 offset (ppm): -500 to 500
co2_offset=-134.311
# NO2 gain: 0.5 to 2
no2_gain=0.587
# NO2 offset (ppb): -50 to 50
no2_offset=0.744
# Pressure gain: 0.8 to 1.2
p_gain=0.815

# Communication, revision 0 (2026-01-01)
# Baud rate: 1200 to 115200
baud=58038
# Modbus address: 1 to 247
modbus_addr=108
# APN: 0 to 63
apn=Hill 7 – north mast
# Server port: 0 to 65535
server_port=9156
# Server host: 0 to 63
server_host=Hill 7 – north mast

# Heater, revision 0 (2026-01-01)
# Heater enabled: 0 to 1
heater=0
# Heater set point (°C): 0 to 40
heater_set=3.629
# Heater power (%): 0 to 100
heater_power=54

# Particles, revision 0 (2026-01-01)
# Particle sensor: 0 to 1
pm_enabled=0
# PM2.5 factor: 0.1 to 10
pm25_factor=8.286
# PM10 factor: 0.1 to 10
pm10_factor=1.326
# Sample time (s): 10 to 600
pm_sample=238

# General, revision 1 (2026-02-01)
# Site name: 0 to 20
site=Hill 7 – north mast
# Operator: 0 to 16
operator=Hill 7 – north m
# Measurement interval (s): 1 to 3600
meas_interval=2584
# Log interval (min): 1 to 1440
log_interval=1285
# Station description: 0 to 32
description=Hill 7 – north mast
# Daylight saving: 0 to 1
dst=0

# Calibration, revision 1 (2026-02-01)
# Averaging (samples): 1 to 60
averaging=37
# Altitude (m): 0 to 5000
altitude=4796
# Temperature offset (°C): -10 to 10
temp_offset=-2.066
# CO2 gain: 0.5 to 2
co2_gain=1.964
# CO2 offset (ppm): -500 to 500
co2_offset=-453.417
# NO2 gain: 0.5 to 2
no2_gain=1.788
# NO2 offset (ppb): -50 to 50
no2_offset=-21.039
# Pressure gain: 0.8 to 1.2
p_gain=0.858

# Communication, revision 1 (2026-02-01)
# Baud rate: 1200 to 115200
baud=16639
# Modbus address: 1 to 247
modbus_addr=147
# APN: 0 to 63
apn=Hill 7 – north mast
# Server port: 0 to 65535
server_port=40433
# Server host: 0 to 63
server_host=Hill 7 – north mast

# Heater, revision 1 (2026-02-01)
# Heater enabled: 0 to 1
heater=0
# Heater set point (°C): 0 to 40
heater_set=4.122
# Heater power (%): 0 to 100
heater_power=73

# Particles, revision 1 (2026-02-01)
# Particle sensor: 0 to 1
pm_enabled=0
# PM2.5 factor: 0.1 to 10
pm25_factor=3.787
# PM10 factor: 0.1 to 10
pm10_factor=5.523
# Sample time (s): 10 to 600
pm_sample=74

# General, revision 2 (2026-03-01)
# Site name: 0 to 20
site=Hill 7 – north mast
# Operator: 0 to 16
operator=Hill 7 – north m
# Measurement interval (s): 1 to 3600
meas_interval=2312
# Log interval (min): 1 to 1440
log_interval=123
# Station description: 0 to 32
description=Hill 7 – north mast
# Daylight saving: 0 to 1
dst=0

# Calibration, revision 2 (2026-03-01)
# Averaging (samples): 1 to 60
averaging=32
# Altitude (m): 0 to 5000
altitude=4355
# Temperature offset (°C): -10 to 10
temp_offset=-1.448
# CO2 gain: 0.5 to 2
co2_gain=0.971
# CO2 offset (ppm): -500 to 500
co2_offset=85.562
# NO2 gain: 0.5 to 2
no2_gain=1.180
# NO2 offset (ppb): -50 to 50
no2_offset=-20.023
# Pressure gain: 0.8 to 1.2
p_gain=1.118

# Communication, revision 2 (2026-03-01)
# Baud rate: 1200 to 115200
baud=92818
# Modbus address: 1 to 247
modbus_addr=200
# APN: 0 to 63
apn=Hill 7 – north mast
# Server port: 0 to 65535
server_port=31994
# Server host: 0 to 63
server_host=Hill 7 – north mast

# Heater, revision 2 (2026-03-01)
# Heater enabled: 0 to 1
heater=0
# Heater set point (°C): 0 to 40
heater_set=22.977
# Heater power (%): 0 to 100
heater_power=67

# Particles, revision 2 (2026-03-01)
# Particle sensor: 0 to 1
pm_enabled=1
# PM2.5 factor: 0.1 to 10
pm25_factor=8.764
# PM10 factor: 0.1 to 10
pm10_factor=7.322
# Sample time (s): 10 to 600
pm_sample=304

# General, revision 3 (2026-04-01)
# Site name: 0 to 20
site=Hill 7 – north mast
# Operator: 0 to 16
operator=Hill 7 – north m
# Measurement interval (s): 1 to 3600
meas_interval=2495
# Log interval (min): 1 to 1440
log_interval=150
# Station description: 0 to 32
description=Hill 7 – north mast
# Daylight saving: 0 to 1
dst=0

# Calibration, revision 3 (2026-04-01)
# Averaging (samples): 1 to 60
averaging=33
# Altitude (m): 0 to 5000
altitude=3425
# Temperature offset (°C): -10 to 10
temp_offset=-6.701
# CO2 gain: 0.5 to 2
co2_gain=1.013
# CO2 offset (ppm): -500 to 500
co2_offset=433.270
# NO2 gain: 0.5 to 2
no2_gain=1.133
# NO2 offset (ppb): -50 to 50
no2_offset=46.202
# Pressure gain: 0.8 to 1.2
p_gain=0.831

# Communication, revision 3 (2026-04-01)
# Baud rate: 1200 to 115200
baud=74348
# Modbus address: 1 to 247
modbus_addr=147
# APN: 0 to 63
apn=Hill 7 – north mast
# Server port: 0 to 65535
server_port=41123
# Server host: 0 to 63
server_host=Hill 7 – north mast

# Heater, revision 3 (2026-04-01)
# Heater enabled: 0 to 1
heater=1
# Heater set point (°C): 0 to 40
heater_set=27.812
# Heater power (%): 0 to 100
heater_power=76

# Particles, revision 3 (2026-04-01)
# Particle sensor: 0 to 1
pm_enabled=1
# PM2.5 factor: 0.1 to 10
pm25_factor=5.841
# PM10 factor: 0.1 to 10
pm10_factor=4.616
# Sample time (s): 10 to 600
pm_sample=105

# General, revision 4 (2026-05-01)
# Site name: 0 to 20
site=Hill 7 – north mast
# Operator: 0 to 16
operator=Hill 7 – north m
# Measurement interval (s): 1 to 3600
meas_interval=1106
# Log interval (min): 1 to 1440
log_interval=971
# Station description: 0 to 32
description=Hill 7 – north mast
# Daylight saving: 0 to 1
dst=0

# Calibration, revision 4 (2026-05-01)
# Averaging (samples): 1 to 60
averaging=4
# Altitude (m): 0 to 5000
altitude=2536
# Temperature offset (°C): -10 to 10
temp_offset=2.943
# CO2 gain: 0.5 to 2
co2_gain=1.990
# CO2 offset (ppm): -500 to 500
co2_offset=321.925
# NO2 gain: 0.5 to 2
no2_gain=0.927
# NO2 offset (ppb): -50 to 50
no2_offset=-11.421
# Pressure gain: 0.8 to 1.2
p_gain=1.067

# Communication, revision 4 (2026-05-01)
# Baud rate: 1200 to 115200
baud=4157
# Modbus address: 1 to 247
modbus_addr=241
# APN: 0 to 63
apn=Hill 7 – north mast
# Server port: 0 to 65535
server_port=60515
# Server host: 0 to 63
server_host=Hill 7 – north mast

# Heater, revision 4 (2026-05-01)
# Heater enabled: 0 to 1
heater=1
# Heater set point (°C): 0 to 40
heater_set=6.722
# Heater power (%): 0 to 100
heater_power=14

# Particles, revision 4 (2026-05-01)
# Particle sensor: 0 to 1
pm_enabled=1
# PM2.5 factor: 0.1 to 10
pm25_factor=0.684
# PM10 factor: 0.1 to 10
pm10_factor=7.706
# Sample time (s): 10 to 600
pm_sample=142

# General, revision 5 (2026-06-01)
# Site name: 0 to 20
site=Hill 7 – north mast
# Operator: 0 to 16
operator=Hill 7 – north m
# Measurement interval (s): 1 to 3600
meas_interval=3025
# Log interval (min): 1 to 1440
log_interval=508
# Station description: 0 to 32
description=Hill 7 – north mast
# Daylight saving: 0 to 1
dst=1

# Calibration, revision 5 (2026-06-01)
# Averaging (samples): 1 to 60
averaging=26
# Altitude (m): 0 to 5000
altitude=4067
# Temperature offset (°C): -10 to 10
temp_offset=-8.388
# CO2 gain: 0.5 to 2
co2_gain=1.174
# CO2 offset (ppm): -500 to 500
co2_offset=49.440
# NO2 gain: 0.5 to 2
no2_gain=1.825
# NO2 offset (ppb): -50 to 50
no2_offset=31.928
# Pressure gain: 0.8 to 1.2
p_gain=1.146

# Communication, revision 5 (2026-06-01)
# Baud rate: 1200 to 115200
baud=37693
# Modbus address: 1 to 247
modbus_addr=181
# APN: 0 to 63
apn=Hill 7 – north mast
# Server port: 0 to 65535
server_port=54433
# Server host: 0 to 63
server_host=Hill 7 – north mast

# Heater, revision 5 (2026-06-01)
# Heater enabled: 0 to 1
heater=1
# Heater set point (°C): 0 to 40
heater_set=27.309
# Heater power (%): 0 to 100
heater_power=48

# Particles, revision 5 (2026-06-01)
# Particle sensor: 0 to 1
pm_enabled=0
# PM2.5 factor: 0.1 to 10
pm25_factor=1.594
# PM10 factor: 0.1 to 10
pm10_factor=1.845
# Sample time (s): 10 to 600
pm_sample=247

