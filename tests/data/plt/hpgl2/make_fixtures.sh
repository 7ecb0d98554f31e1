#!/bin/sh
# Writes the HP-GL/2 fixtures of this directory again from their sources, with the producers
# they stand for (Debian packages fig2dev and gnuplot-nox):
#   house.hpgl          fig2dev -L ibmgl: IP with the Y axis turned over, IW, SC in inches, arcs
#                       in polygon mode (PM, AA, EP), a label
#   house_rotated.hpgl  the same in portrait (-P): RO90 as well
#   sine.pcl            gnuplot's pcl5 terminal: PCL reset and page set-up, ESC%0B into
#                       HP-GL/2, encoded polylines (PE), labels, ESC%0A back to PCL
set -e
cd "$(dirname "$0")"
fig2dev -L ibmgl house.fig house.hpgl
fig2dev -L ibmgl -P house.fig house_rotated.hpgl
gnuplot sine.gp
