rate 0
choose 4
answer code 100000
merchant 
