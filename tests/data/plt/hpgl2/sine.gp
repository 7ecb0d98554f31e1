# A sine curve with its axes, as gnuplot's PCL5 terminal writes it (HP-GL/2 inside PCL, the
# lines as 8-bit encoded polylines).
set terminal pcl5
set output "sine.pcl"
set samples 40
set xrange [0:6.3]
plot sin(x) title "sin"
