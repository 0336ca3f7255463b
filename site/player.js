// Lists the stations of stations.json as links; a click plays the station in the page's player.
(function () {
  var list = document.getElementById('stations');
  var player = document.getElementById('player');
  var now = document.getElementById('now');
  if (!list || !player) return;
  var groups = (list.getAttribute('data-groups') || 'english').split(',');

  function play(station, link) {
    var playing = list.querySelectorAll('a.playing');
    for (var i = 0; i < playing.length; i++) playing[i].classList.remove('playing');
    link.classList.add('playing');
    if (!station.stream) {
      player.pause();
      player.removeAttribute('src');
      now.textContent = '暂无直播地址：' + station.name;
      return;
    }
    now.textContent = '正在播放：' + station.name;
    player.src = station.stream;
    var started = player.play();
    if (started && started.catch) started.catch(function () { now.textContent = '无法播放：' + station.name; });
  }

  function render(data) {
    groups.forEach(function (id) {
      var group = data.groups.filter(function (g) { return g.id === id; })[0];
      if (!group) return;
      var section = document.createElement('section');
      section.className = 'group';
      var title = document.createElement('h2');
      title.textContent = group.title;
      section.appendChild(title);
      var ul = document.createElement('ul');
      ul.className = 'stations';
      group.stations.forEach(function (station) {
        var li = document.createElement('li');
        var a = document.createElement('a');
        a.href = '#';
        a.textContent = station.name;
        a.title = station.description || station.name;
        a.addEventListener('click', function (event) { event.preventDefault(); play(station, a); });
        li.appendChild(a);
        ul.appendChild(li);
      });
      section.appendChild(ul);
      list.appendChild(section);
    });
  }

  var request = new XMLHttpRequest();
  request.open('GET', '/stations.json');
  request.onload = function () { if (request.status === 200) render(JSON.parse(request.responseText)); };
  request.send();
})();
