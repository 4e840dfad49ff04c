load style
set title "Harmonics of a 1 kHz sine through the tube (EQ 0, input and output 0 dB, 48 kHz)"
set xlabel "Harmonic number (n x 1 kHz)"
set ylabel "Level (dBFS)"
floor = -160
set yrange [floor:10]
set ytics 20
set xrange [0.4:20.6]
set xtics 1 nomirror
set grid noxtics nomxtics
set style fill solid 0.9 noborder
set key top right
# Three bars per harmonic, side by side, each rising from the bottom of the plot.
width = 0.26
plot for [c=3:5] data using ($1 + (c - 4) * width):(column(c)):($1 + (c - 4.5) * width):($1 + (c - 3.5) * width):(floor):(column(c) > floor ? column(c) : floor) \
     with boxxyerror lt (c - 2)
