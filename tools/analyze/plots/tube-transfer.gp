load style
set title "The tube stage's curve: held levels in and out (EQ 0, input and output 0 dB, 48 kHz)"
set xlabel "Level reaching the tube stage (full scale = 1)"
set ylabel "Output level (full scale = 1)"
set xrange [-1.5:1.5]
set yrange [-2:2]
set xtics 0.25
set ytics 0.5
set key top left
plot data using 2:3 with lines lt 1 title "tube stage, measured", \
     x with lines lt 6 title "unity (tube off)"
