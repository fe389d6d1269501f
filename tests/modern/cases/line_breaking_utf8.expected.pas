begin
  Zprava := 'Příliš žluťoučký kůň úpěl ďábelské ódy';
  Ukaz(Zprava, 'ěščřžýáíé', Delka);
end.
