answer approve
answer decline
answer code 77
choose 2
choose cancel
rate 4
merchant shop1
