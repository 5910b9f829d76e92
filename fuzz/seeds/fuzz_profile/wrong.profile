site=a=b
meas_interval=0
co2_gain=nan
unknown=1
no separator
