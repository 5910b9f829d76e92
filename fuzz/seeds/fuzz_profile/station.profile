# model: ZT-500
# a comment

site=Hill 7
meas_interval=60
co2_gain=1.50
