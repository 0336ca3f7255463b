// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the timetable page from timetable.json: when the English news and learning programmes
// are on, in Beijing time.
(function () {
  var table = document.getElementById('timetable');
  var note = document.getElementById('note');
  if (!table) return;
  function cell(row, text, className) {
    var td = document.createElement('td');
    td.textContent = text;
    if (className) td.className = className;
    row.appendChild(td);
  }
  var request = new XMLHttpRequest();
  request.open('GET', '/timetable.json');
  request.onload = function () {
    if (request.status !== 200) return;
    var data = JSON.parse(request.responseText);
    if (note) note.textContent = data.note;
    data.programmes.forEach(function (entry) {
      var row = document.createElement('tr');
      cell(row, entry.start + '–' + entry.end, 'time');
      cell(row, entry.station);
      cell(row, entry.programme);
      cell(row, entry.kind);
      table.appendChild(row);
    });
  };
  request.send();
})();
