# The look every picture shares. Each script is run as
#   gnuplot -e "data='<file>.dat'; out='<file>.png'; style='<this file>'" <script>.gp
set terminal pngcairo size 1000,600 font "Liberation Sans,13" linewidth 1.5 noenhanced
set output out
set encoding utf8
set key autotitle columnhead
set grid xtics ytics mxtics mytics lc rgb "#dddddd" lw 1, lc rgb "#eeeeee" lw 0.5
set border lc rgb "#444444"
set key box opaque

# Colours that stay apart for colour-blind readers (Okabe and Ito), then grey.
set linetype 1 lc rgb "#0072B2" lw 2
set linetype 2 lc rgb "#E69F00" lw 2
set linetype 3 lc rgb "#009E73" lw 2
set linetype 4 lc rgb "#CC79A7" lw 2
set linetype 5 lc rgb "#D55E00" lw 2
set linetype 6 lc rgb "#555555" lw 2 dt 2
set linetype 7 lc rgb "#56B4E9" lw 2

# The audio band on a logarithmic axis.
audio_band = "set logscale x 10; set xrange [20:20000]; \
  set xtics ('20' 20, '50' 50, '100' 100, '200' 200, '500' 500, '1k' 1000, '2k' 2000, '5k' 5000, '10k' 10000, '20k' 20000); \
  set mxtics 10; set xlabel 'Frequency (Hz)'; set ylabel 'Gain (dB)'"
