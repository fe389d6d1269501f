begin
  WriteLn('This message is much too long to stay on one line of sixty');
  Total := FirstValue + SecondValue + ThirdValue + FourthValue + FifthValue;
  if Ready then Check(Alpha, Beta, Gamma, Delta, Epsilon, Zeta, Eta, Theta);
  Caption := Prefix + Separator + Middle + Suffix + X + 'Title text';
  Note := 'Remember this literal holds an apostrophe, don''t stop';
  Sum := Value1 + Value2 + Value3 + Value4 + Value5 + Value6 + Value7 + Value8 + Value9 + Value10 + Value11 + Value12 + Value13 + Value14 + Value15;
end.
