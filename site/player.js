// Lists the stations of stations.json as links; a click plays the station in the page's player.
// HLS streams (.m3u8) play natively where the engine can, otherwise through hls.js; plain
// streams (MP3, AAC, Ogg) through the audio element. A stream that fails says so and the page
// stays usable; a station without a known stream is shown greyed with the reason.
(function () {
  var list = document.getElementById('stations');
  var player = document.getElementById('player');
  var now = document.getElementById('now');
  if (!list || !player) return;
  var groups = (list.getAttribute('data-groups') || 'english').split(',');
  var hls = null;
  var current = null;
  var stopped = false;

  function isHls(station) {
    return station.format === 'hls' || /\.m3u8(\?|$)/i.test(station.stream);
  }

  // Stopping listening takes the player's source away. Noticed at once, before the HLS client
  // could take it for a failure and attach the stream again, the client goes and nothing plays.
  var sourceWatch = new MutationObserver(function () {
    if (player.getAttribute('src')) return;
    stopped = true;
    dropHls();
  });
  sourceWatch.observe(player, {attributes: true, attributeFilter: ['src']});

  function dropHls() {
    if (hls) {
      hls.destroy();
      hls = null;
      sourceWatch.takeRecords(); // the client's own removal of the source is no stop
    }
  }

  function failed(station, reason) {
    if (current !== station) return;
    dropHls();
    now.textContent = '无法播放：' + station.name + (reason ? '（' + reason + '）' : '');
    now.className = 'now failed';
  }

  function mediaReason() {
    var error = player.error;
    if (!error) return '';
    var reasons = {1: '已中止', 2: '网络错误', 3: '无法解码', 4: '不支持的格式或地址无效'};
    return reasons[error.code] || error.message || '';
  }

  function play(station, link) {
    var playing = list.querySelectorAll('a.playing');
    for (var i = 0; i < playing.length; i++) playing[i].classList.remove('playing');
    link.classList.add('playing');
    current = station;
    stopped = false;
    dropHls();
    now.className = 'now';
    now.textContent = '正在连接：' + station.name;
    if (isHls(station) && !player.canPlayType('application/vnd.apple.mpegurl')) {
      if (!(window.Hls && window.Hls.isSupported())) return failed(station, '浏览器不支持 HLS');
      hls = new window.Hls();
      hls.on(window.Hls.Events.ERROR, function (event, data) {
        if (data.fatal) failed(station, data.details || data.type);
      });
      hls.on(window.Hls.Events.MANIFEST_PARSED, function () { start(station); });
      hls.loadSource(station.stream);
      hls.attachMedia(player);
      return;
    }
    player.src = station.stream;
    start(station);
  }

  function start(station) {
    var started = player.play();
    if (started && started.then) {
      started.then(function () {
        if (current === station) now.textContent = '正在播放：' + station.name;
      }, function (error) { failed(station, mediaReason() || (error && error.message)); });
    }
  }

  player.addEventListener('error', function () {
    if (current && !hls) failed(current, mediaReason());
  });
  // Until the next station is chosen, nothing starts the player again.
  player.addEventListener('play', function () {
    if (stopped) player.pause();
  });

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
        if (!station.stream) {
          // Not a link: a click could only fail.
          var unavailable = document.createElement('span');
          unavailable.className = 'unavailable';
          unavailable.textContent = station.name;
          unavailable.title = station.reason || '暂无直播地址';
          li.appendChild(unavailable);
        } else {
          var a = document.createElement('a');
          a.href = '#';
          a.textContent = station.name;
          a.title = station.description || station.name;
          a.addEventListener('click', function (event) { event.preventDefault(); play(station, a); });
          li.appendChild(a);
        }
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
